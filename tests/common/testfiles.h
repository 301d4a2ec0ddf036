#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the tests read back of the files the program writes.
namespace TestFiles {

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString& path);

// The file's lines as UTF-8 text, without the empty text after the last line feed.
QStringList linesOf(const QString& path);

// Every file and folder below dir, hidden ones included, sorted: what an operation left behind.
QStringList filesUnder(const QString& dir);

} // namespace TestFiles

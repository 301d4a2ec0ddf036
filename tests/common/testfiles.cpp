/*
 * Reads files and folder listings back for comparison in tests.
 */
#include "testfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace TestFiles {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList linesOf(const QString& path)
{
    // "a\nb\n" splits into "a", "b" and an empty text, which is dropped. An unreadable file gives
    // no lines, just like an empty one.
    QStringList lines = QString::fromUtf8(readFile(path)).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList filesUnder(const QString& dir)
{
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

} // namespace TestFiles

#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Qt's DOM parser recurses once per level of element nesting, so a document nested some tens of
// thousands of levels deep overflows the stack before a reader sees its root. The readers of files
// anyone can edit look at the nesting first, with a stream reader, which keeps its open elements in
// a list of its own.
namespace XmlNesting {

// Far beyond any file the program writes or imports (a plan file nests 4 levels, a Collada model
// rarely more than a few tens), far below what the DOM parser survives.
constexpr int kMaxLevels = 1000;

// Why a document is not given to the DOM parser, and where.
struct Refusal
{
    qint64 line = 0;
    qint64 column = 0;
    // Empty when elements nest deeper than the bound; otherwise the stream reader's own error, for a
    // document whose depth cannot be told.
    QString error;
};

// True when the DOM parser can be given the document without nesting deeper than maxLevels, the
// root element being level 1. Malformed documents mostly pass: the DOM parser says what is wrong
// with them.
bool acceptable(const QByteArray& document, Refusal* refusal = nullptr, int maxLevels = kMaxLevels);

} // namespace XmlNesting

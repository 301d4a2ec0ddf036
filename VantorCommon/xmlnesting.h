#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Qt's DOM parser recurses once per level of element nesting, so a document nested some tens of
// thousands of levels deep overflows the stack before a reader sees its root. The readers of files
// anyone can edit decode the document once, look at its nesting, and give the DOM parser that same
// text.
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
    // document whose depth cannot be told without it.
    QString error;
};

// The document's text as QDomDocument::setContent decodes it from bytes: by its byte-order mark or
// its first characters, then by its encoding declaration.
QString decoded(const QByteArray& document);

// True when the DOM parser can be given the text without nesting deeper than maxLevels, the root
// element being level 1. A malformed text mostly passes: the DOM parser says what is wrong with it.
bool acceptable(const QString& text, Refusal* refusal = nullptr, int maxLevels = kMaxLevels);

} // namespace XmlNesting

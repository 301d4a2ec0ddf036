#include "xmlnesting.h"

#include <QXmlInputSource>
#include <QXmlStreamReader>

namespace XmlNesting {
namespace {

void placeAt(const QString& text, int position, Refusal* refusal)
{
    if (!refusal)
        return;
    const QStringRef before = text.leftRef(position);
    refusal->line = before.count(QLatin1Char('\n')) + 1;
    refusal->column = position - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    refusal->error.clear();
}

bool startsWith(const QString& text, int at, QLatin1String what)
{
    return text.midRef(at, what.size()) == what;
}

// The index of the `>` that ends the tag starting at `from` with `<`, outside quoted values; -1 when
// the text ends first. `bracket`, when given, tells whether a `[` came before it.
int tagEnd(const QString& text, int from, bool* bracket = nullptr)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    ushort quote = 0;
    for (const QChar* c = begin + from + 1; c != end; ++c) {
        const ushort u = c->unicode();
        if (quote) {
            if (u == quote)
                quote = 0;
        } else if (u == '"' || u == '\'') {
            quote = u;
        } else if (u == '>') {
            return int(c - begin);
        } else if (u == '[' && bracket) {
            *bracket = true;
        }
    }
    return -1;
}

enum class Scan { Shallow, TooDeep, InternalSubset };

// Counts the elements open at each tag, as the DOM parser reads them up to the first tag it cannot
// read, where it stops: an element ending in "/>" opens none; comments, character data sections,
// processing instructions and the document type hold none.
Scan scanTags(const QString& text, int maxLevels, Refusal* refusal)
{
    int level = 0;
    int at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const auto past = [&](QLatin1String end, int from) {
            const int found = text.indexOf(end, from);
            return found < 0 ? -1 : found + end.size();
        };
        int next = -1;
        if (startsWith(text, at, QLatin1String("<!--"))) {
            next = past(QLatin1String("-->"), at + 4);
        } else if (startsWith(text, at, QLatin1String("<![CDATA["))) {
            next = past(QLatin1String("]]>"), at + 9);
        } else if (startsWith(text, at, QLatin1String("<?"))) {
            next = past(QLatin1String("?>"), at + 2);
        } else if (startsWith(text, at, QLatin1String("<!DOCTYPE"))) {
            bool subset = false;
            const int end = tagEnd(text, at, &subset);
            if (subset)
                return Scan::InternalSubset;
            next = end < 0 ? -1 : end + 1;
        } else {
            const int end = tagEnd(text, at);
            if (end < 0)
                break;
            next = end + 1;
            if (text.at(at + 1) == QLatin1Char('/')) {
                --level;
            } else if (text.at(end - 1) != QLatin1Char('/') && ++level > maxLevels) {
                placeAt(text, at, refusal);
                return Scan::TooDeep;
            }
        }
        if (next < 0)
            break;
        at = next;
    }
    return Scan::Shallow;
}

// An internal subset can declare entities holding markup, which the DOM parser expands wherever
// they are named, to any depth. The stream reader expands them too and counts what they open; a
// document it cannot read to its end is refused, since its depth cannot be told.
bool streamAcceptable(const QString& text, Refusal* refusal, int maxLevels)
{
    QXmlStreamReader reader(text);
    // The DOM readers do not process namespaces: a prefix declared nowhere must not end the pass.
    reader.setNamespaceProcessing(false);
    int level = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --level;
        if (token == QXmlStreamReader::StartElement && ++level > maxLevels)
            break;
    }
    if (!reader.hasError() && level <= maxLevels)
        return true;
    if (refusal) {
        refusal->line = reader.lineNumber();
        refusal->column = reader.columnNumber();
        refusal->error = reader.hasError() ? reader.errorString() : QString();
    }
    return false;
}

} // namespace

QString decoded(const QByteArray& document)
{
    // The DOM parser's own decoding, so that the text looked at is the text it parses. The class is
    // deprecated with the DOM parser that still uses it.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QXmlInputSource source;
    source.setData(document);
    const QString text = source.data();
    QT_WARNING_POP
    return text;
}

bool acceptable(const QString& text, Refusal* refusal, int maxLevels)
{
    switch (scanTags(text, maxLevels, refusal)) {
    case Scan::Shallow:
        return true;
    case Scan::TooDeep:
        return false;
    case Scan::InternalSubset:
        break;
    }
    return streamAcceptable(text, refusal, maxLevels);
}

} // namespace XmlNesting

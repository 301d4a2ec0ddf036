#include "xmlnesting.h"

#include <QTextCodec>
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
}

// The index of the `>` that ends the markup starting at `from` with `<`, outside quoted values; -1
// when the text ends first. `bracket`, when given, tells whether a `[` came before it.
int markupEnd(const QString& text, int from, bool* bracket = nullptr)
{
    QChar quote;
    for (int i = from + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[') && bracket) {
            *bracket = true;
        } else if (c == QLatin1Char('>')) {
            return i;
        }
    }
    return -1;
}

enum class Scan { Shallow, TooDeep, Unknown };

// The DOM parser reads some documents that the stream reader stops at (a repeated attribute, a
// control character, an XML 1.1 declaration): their tags are counted from the text itself. The
// count need only hold up to where the DOM parser would stop, at the first tag it cannot read.
Scan scanMarkup(const QString& text, int maxLevels, Refusal* refusal)
{
    int level = 0;
    int at = 0;
    while ((at = text.indexOf(QLatin1Char('<'), at)) >= 0) {
        const QStringRef rest = text.midRef(at);
        const auto after = [&](const char* end, int start) {
            const int found = text.indexOf(QLatin1String(end), at + start);
            return found < 0 ? -1 : found + int(qstrlen(end));
        };
        int next = -1;
        if (rest.startsWith(QLatin1String("<!--"))) {
            next = after("-->", 4);
        } else if (rest.startsWith(QLatin1String("<![CDATA["))) {
            next = after("]]>", 9);
        } else if (rest.startsWith(QLatin1String("<?"))) {
            next = after("?>", 2);
        } else if (rest.startsWith(QLatin1String("<!DOCTYPE"))) {
            // An internal subset can declare entities holding markup, which the DOM parser expands
            // wherever they are named, to any depth: without the stream reader that cannot be told.
            bool subset = false;
            const int end = markupEnd(text, at, &subset);
            if (subset) {
                placeAt(text, at, refusal);
                return Scan::Unknown;
            }
            next = end < 0 ? -1 : end + 1;
        } else {
            const int end = markupEnd(text, at);
            if (end < 0)
                break;
            next = end + 1;
            if (rest.startsWith(QLatin1String("</"))) {
                --level;
            } else if (!rest.startsWith(QLatin1String("<!")) && text.at(end - 1) != QLatin1Char('/') &&
                       ++level > maxLevels) {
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

} // namespace

bool acceptable(const QByteArray& document, Refusal* refusal, int maxLevels)
{
    QXmlStreamReader reader(document);
    // The DOM readers do not process namespaces: a prefix declared nowhere must not end the pass
    // early, before the depth it hides.
    reader.setNamespaceProcessing(false);
    int level = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++level > maxLevels) {
                if (refusal) {
                    refusal->line = reader.lineNumber();
                    refusal->column = reader.columnNumber();
                    refusal->error.clear();
                }
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --level;
            break;
        default:
            break;
        }
    }
    if (!reader.hasError())
        return true;

    const QTextCodec* codec = QTextCodec::codecForUtfText(document, QTextCodec::codecForName("UTF-8"));
    // Without a byte-order mark, UTF-16 decodes here with a NUL beside every character of markup.
    const Scan scan = scanMarkup(codec->toUnicode(document).remove(QChar(QChar::Null)), maxLevels, refusal);
    if (scan == Scan::Unknown && refusal) {
        refusal->line = reader.lineNumber();
        refusal->column = reader.columnNumber();
        refusal->error = reader.errorString();
    } else if (scan == Scan::TooDeep && refusal) {
        refusal->error.clear();
    }
    return scan == Scan::Shallow;
}

} // namespace XmlNesting

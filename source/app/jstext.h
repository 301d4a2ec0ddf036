#pragma once

#include <QChar>
#include <QString>

// A stored text (an ident, a runway end id, an ILS name) as a complete JavaScript string literal
// between the given quotes. Both quote characters are escaped whichever encloses the literal, and
// so is every line terminator JavaScriptCore knows, so that no stored text can end the literal or
// the statement. "</" is broken up as well: a script may end up inside an HTML page.
inline QString jsString(const QString& text, QChar quote = QLatin1Char('"'))
{
    QString out;
    out.reserve(text.size() + 2);
    out += quote;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\'':
            out += QLatin1String("\\'");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '/':
            if (i > 0 && text.at(i - 1) == QLatin1Char('<'))
                out += QLatin1String("\\/");
            else
                out += c;
            break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += quote;
    return out;
}

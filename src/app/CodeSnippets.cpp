/*
 * Turns font names into CSS and SwiftUI string literals and places them in fixed snippet
 * templates. quoted() walks the text by Unicode scalar, backslashes quotes and backslashes itself,
 * and hands each control character to the escape the caller passes in. cssString and swiftString
 * differ only in that escape.
 */
#include "app/CodeSnippets.h"

#include <QLatin1StringView>
#include <QStringList>

namespace {

bool isControl(char32_t scalar)
{
    // C0 controls below 0x20, DEL and the C1 range 0x7f to 0x9f.
    return scalar < 0x20 || (scalar >= 0x7f && scalar < 0xa0);
}

QString hex(char32_t scalar)
{
    // Padded to two hex digits: 0x0a gives "0a". Only control characters reach here, and none is
    // above 0x9f.
    return QString::number(scalar, 16).rightJustified(2, QLatin1Char('0'));
}

// One pass over the scalars: a replacement is never looked at again.
template <typename ControlEscape> QString quoted(const QString& text, ControlEscape escapeControl)
{
    QString result = QStringLiteral("\"");
    result.reserve(text.size() + 2);
    // Going through UCS-4 keeps a surrogate pair together, so a character outside the BMP is
    // copied whole.
    for (const char32_t scalar : text.toUcs4()) {
        if (scalar == U'"' || scalar == U'\\') {
            result += QLatin1Char('\\');
            result += QChar(scalar);
        } else if (isControl(scalar)) {
            result += escapeControl(scalar);
        } else {
            result += QString::fromUcs4(&scalar, 1);
        }
    }
    result += QLatin1Char('"');
    return result;
}

// Sans and unknown both fall through to the sans-serif keyword after the switch.
QLatin1StringView genericFamily(FontClass classification)
{
    switch (classification) {
    case FontClass::script:
    case FontClass::display:
    case FontClass::decorative:
        return QLatin1StringView("cursive");
    case FontClass::serif:
    case FontClass::slab:
        return QLatin1StringView("serif");
    case FontClass::mono:
        return QLatin1StringView("monospace");
    case FontClass::sans:
    case FontClass::unknown:
        break;
    }
    return QLatin1StringView("sans-serif");
}

} // namespace

namespace CodeSnippets {

QString cssString(const QString& text)
{
    // The space ends the CSS escape, so a following hex-digit letter stays out of it: a line feed
    // then "a" gives "\0a a".
    return quoted(text, [](char32_t scalar) { return QLatin1Char('\\') + hex(scalar) + QLatin1Char(' '); });
}

QString swiftString(const QString& text)
{
    return quoted(text, [](char32_t scalar) { return QStringLiteral("\\u{") + hex(scalar) + QLatin1Char('}'); });
}

QString cssFontFace(const FontRecord& face)
{
    const QStringList lines = {
        QStringLiteral("@font-face {"),
        QStringLiteral("  font-family: ") + cssString(face.family) + QLatin1Char(';'),
        QStringLiteral("  src: local(") + cssString(face.postScriptName) + QStringLiteral(");"),
        QStringLiteral("  font-weight: ") + QString::number(face.cssWeight()) + QLatin1Char(';'),
        QStringLiteral("  font-style: ") + (face.isItalic ? QStringLiteral("italic") : QStringLiteral("normal"))
            + QLatin1Char(';'),
        QStringLiteral("}"),
    };
    return lines.join(QLatin1Char('\n'));
}

QString cssFamily(const FontFamily& family)
{
    return QStringLiteral("font-family: ") + cssString(family.name) + QStringLiteral(", ")
        + genericFamily(family.representative().classification) + QLatin1Char(';');
}

QString swiftUIFont(const FontRecord& face)
{
    return QStringLiteral(".font(.custom(") + swiftString(face.postScriptName) + QStringLiteral(", size: 17))");
}

} // namespace CodeSnippets

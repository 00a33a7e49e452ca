/*
 * Formats numbers, points, rectangles, quoted texts and sidebar selections as fixed diagnostic
 * text. number() underlies point() and rect(), quoted() supplies the payload of keyed selection
 * cases, and selection() and stateReport() build the lines of the state side file from the private
 * case-name tables.
 */
#include "diagnostics/DiagnosticText.h"

#include <QList>

#include <array>
#include <charconv>

namespace DiagnosticText {

QString number(double value)
{
    // 64 characters is more than the shortest round-trip form of any double needs.
    std::array<char, 64> buffer {};
    // With no format or precision given, to_chars writes the shortest text that reads back as the
    // same double, independent of the locale.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // On an error the result is "nan" instead of a partial buffer.
    if (error != std::errc())
        return QStringLiteral("nan");
    // end minus the buffer start is the written length, because to_chars adds no terminating NUL.
    QString text = QString::fromLatin1(buffer.data(), end - buffer.data());
    // Whole numbers keep one zero after the point; exponents, infinities and NaN stay as written.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QLatin1String(".0");
    return text;
}

QString point(const QPointF& point)
{
    return QStringLiteral("(%1, %2)").arg(number(point.x()), number(point.y()));
}

QString rect(const QRectF& rect)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

QString quoted(const QString& text)
{
    QString result = QStringLiteral("\"");
    // Works on Unicode scalars, so a character outside the BMP is copied as one unit, not as two
    // surrogate halves.
    for (const char32_t scalar : text.toUcs4()) {
        switch (scalar) {
        case U'"':
            result += QLatin1String("\\\"");
            break;
        case U'\\':
            result += QLatin1String("\\\\");
            break;
        case U'\0':
            result += QLatin1String("\\0");
            break;
        case U'\t':
            result += QLatin1String("\\t");
            break;
        case U'\n':
            result += QLatin1String("\\n");
            break;
        case U'\r':
            result += QLatin1String("\\r");
            break;
        default:
            if (scalar < 0x20 || scalar == 0x7F)
                result += QStringLiteral("\\u{%1}").arg(
                    QString::number(uint(scalar), 16).toUpper().rightJustified(2, QLatin1Char('0')));
            else
                result += QString::fromUcs4(&scalar, 1);
        }
    }
    result += QLatin1Char('"');
    return result;
}

namespace {

// Maps each Kind to its case name; the empty text after the switch is reached only for a value
// outside the enumerators.
QString caseName(SidebarSelection::Kind kind)
{
    using Kind = SidebarSelection::Kind;
    switch (kind) {
    case Kind::all:
        return QStringLiteral("all");
    case Kind::favorites:
        return QStringLiteral("favorites");
    case Kind::recents:
        return QStringLiteral("recents");
    case Kind::variable:
        return QStringLiteral("variable");
    case Kind::color:
        return QStringLiteral("color");
    case Kind::classification:
        return QStringLiteral("classification");
    case Kind::collection:
        return QStringLiteral("collection");
    case Kind::duplicates:
        return QStringLiteral("duplicates");
    case Kind::adobeFonts:
        return QStringLiteral("adobeFonts");
    case Kind::googleFonts:
        return QStringLiteral("googleFonts");
    case Kind::folder:
        return QStringLiteral("folder");
    case Kind::tag:
        return QStringLiteral("tag");
    case Kind::smart:
        return QStringLiteral("smart");
    }
    return {};
}

// Same scheme for the font classes, used only inside classification selections.
QString caseName(FontClass fontClass)
{
    switch (fontClass) {
    case FontClass::sans:
        return QStringLiteral("sans");
    case FontClass::serif:
        return QStringLiteral("serif");
    case FontClass::slab:
        return QStringLiteral("slab");
    case FontClass::mono:
        return QStringLiteral("mono");
    case FontClass::script:
        return QStringLiteral("script");
    case FontClass::display:
        return QStringLiteral("display");
    case FontClass::decorative:
        return QStringLiteral("decorative");
    case FontClass::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

} // namespace

// Only classification, collection, folder, tag and smart carry a payload; a folder keyed by x
// gives folder("x"), and every other kind is its bare name.
QString selection(const SidebarSelection& selection)
{
    using Kind = SidebarSelection::Kind;
    const QString name = caseName(selection.kind());
    switch (selection.kind()) {
    case Kind::classification:
        return name + QStringLiteral("(Glyphora.FontClass.") + caseName(selection.fontClass()) + QLatin1Char(')');
    case Kind::collection:
    case Kind::folder:
    case Kind::tag:
    case Kind::smart:
        return name + QLatin1Char('(') + quoted(selection.key()) + QLatin1Char(')');
    default:
        return name;
    }
}

// Three lines in a fixed order: selection, library family, then Google family; with Kind::all and
// no families it gives "section=all", "bibliotheque=-" and "google=-", each followed by a line
// feed.
QString stateReport(const SidebarSelection& selection, const std::optional<QString>& libraryFamily,
    const std::optional<QString>& googleFamily)
{
    const QString dash = QStringLiteral("-");
    return QStringLiteral("section=") + DiagnosticText::selection(selection) + QStringLiteral("\nbibliotheque=")
        + libraryFamily.value_or(dash) + QStringLiteral("\ngoogle=") + googleFamily.value_or(dash) + QLatin1Char('\n');
}

} // namespace DiagnosticText

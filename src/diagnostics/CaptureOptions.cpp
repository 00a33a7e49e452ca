/*
 * Reads the window-capture options from the command line. parse returns nothing unless the output
 * option is present; it then fills each other setting from the argument that follows its option,
 * leaving a setting unset when that text does not read. number, count and numbers are strict
 * readers for decimals, whole counts and comma-separated coordinates. absolutePath anchors the
 * output path at the given folder.
 */
#include "diagnostics/CaptureOptions.h"
#include "app/Browsing.h"

#include <QDir>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

const QString kOutput = QStringLiteral("--capture-fenetre");
const QString kWidth = QStringLiteral("--largeur");
const QString kReveal = QStringLiteral("--reveler-depuis-google");
const QString kSection = QStringLiteral("--section");
const QString kViewMode = QStringLiteral("--affichage");
const QString kPlaceholder = QStringLiteral("--focaliser");
const QString kKeyPresses = QStringLiteral("--touches-bas");
const QString kSidebarFocus = QStringLiteral("--clic-barre-laterale");
const QString kSteps = QStringLiteral("--descendre");
const QString kHover = QStringLiteral("--survol");

} // namespace

std::optional<QString> CaptureOptions::value(const QStringList& arguments, const QString& option)
{
    // Only the first occurrence counts, and whatever argument follows is its value, even one that
    // starts with "--". An option given last has no value.
    const qsizetype at = arguments.indexOf(option);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<double> CaptureOptions::number(const QString& text)
{
    std::string bytes = text.toStdString();
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    // from_chars takes no "+", which the C library's reading accepts; a sign after it is still refused.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-'))
            return std::nullopt;
    }
    if (begin == end)
        return std::nullopt;
    double result = 0;
    // general accepts both fixed and exponent forms such as "1e3". Any text left after the number,
    // as in "12px", refuses the whole string, and from_chars itself refuses a leading space.
    const auto [stop, error] = std::from_chars(begin, end, result, std::chars_format::general);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return result;
}

std::optional<qint64> CaptureOptions::count(const QString& text)
{
    qsizetype at = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        at = 1;
    }
    // An empty text, or a sign on its own, is no count.
    if (at == text.size())
        return std::nullopt;
    // Accumulated as a negative number, which reaches the one more value that 64 bits hold below zero.
    qint64 result = 0;
    constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
    for (; at < text.size(); ++at) {
        const char16_t ch = text.at(at).unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        const int digit = ch - u'0';
        // Checks, before multiplying, that result * 10 - digit cannot fall below the lowest 64-bit
        // value.
        if (result < (kLowest + digit) / 10)
            return std::nullopt;
        result = result * 10 - digit;
    }
    if (negative)
        return result;
    // "9223372036854775808" accumulates to exactly the lowest value, which has no positive
    // counterpart, so it is refused; the same digits after "-" are accepted.
    if (result == kLowest)
        return std::nullopt;
    return -result;
}

QList<double> CaptureOptions::numbers(const QString& text)
{
    QList<double> result;
    // Empty pieces are skipped and unreadable ones dropped, so "10,,x,20" gives 10 and 20; the
    // number of coordinates is whatever survives.
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Infinite or undefined coordinates would reach the pointer and the geometry of windows.
        const std::optional<double> value = number(piece);
        if (value && std::isfinite(*value))
            result.append(*value);
    }
    return result;
}

QString CaptureOptions::absolutePath(const QString& path, const QString& currentFolder)
{
    // A relative path is taken from currentFolder and ".." steps are folded, so "../out.png" from
    // "/tmp/a" gives "/tmp/out.png". An absolute path stays where it points.
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

std::optional<CaptureOptions> CaptureOptions::parse(const QStringList& arguments, const QString& currentFolder)
{
    const std::optional<QString> output = value(arguments, kOutput);
    if (!output)
        return std::nullopt;

    CaptureOptions options;
    options.output = absolutePath(*output, currentFolder);
    if (const std::optional<QString> text = value(arguments, kWidth)) {
        // An infinite, undefined or empty width would reach the window's geometry.
        const std::optional<double> width = number(*text);
        if (width && std::isfinite(*width) && *width > 0)
            options.width = width;
    }
    options.revealFamily = value(arguments, kReveal);
    options.section = value(arguments, kSection);
    if (const std::optional<QString> text = value(arguments, kViewMode))
        options.viewMode = Browsing::viewModeFromRawValue(*text);
    options.placeholder = value(arguments, kPlaceholder);
    // A negative count presses or steps nothing, as 0 does.
    if (const std::optional<QString> text = value(arguments, kKeyPresses)) {
        if (const std::optional<qint64> presses = count(*text))
            options.keyPresses = std::max<qint64>(0, *presses);
    }
    // Set by the option's presence, but value() needs an argument after it, so the option given as
    // the last argument reads as off.
    options.sidebarFocus = value(arguments, kSidebarFocus).has_value();
    if (const std::optional<QString> text = value(arguments, kSteps)) {
        if (const std::optional<qint64> steps = count(*text))
            options.steps = std::max<qint64>(0, *steps);
    }
    if (const std::optional<QString> text = value(arguments, kHover))
        options.hoverPoint = numbers(*text);
    return options;
}

/*
 * Writes a QJsonValue as JSON by hand: encode() starts a recursion in appendValue() that indents
 * two spaces a level and sorts object keys. Texts go through appendString() and doubles through
 * appendNumber(). The other functions format and parse UTC timestamps to the second, and wrap
 * AtomicFile saving and the text shown for a failed save.
 */
#include "library/GlyphoraJson.h"

#include "platform/Paths.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace GlyphoraJson {

void appendString(QByteArray& out, const QString& text)
{
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    // The text is walked as UTF-8 bytes. Bytes from 0x80 up are copied as they are, so non-ASCII
    // characters stay raw UTF-8 and only ASCII bytes are ever escaped.
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (byte) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '/':
            out.append("\\/");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (byte < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[byte >> 4]);
                out.append(hex[byte & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
}

namespace {

void appendNumber(QByteArray& out, double number)
{
    // NaN and the infinities have no JSON form, so they are written as null.
    if (!std::isfinite(number)) {
        out.append("null");
        return;
    }
    // A whole number below 2^53 in magnitude, where every integer is exact in a double, is written
    // as an integer: 3.0 gives 3 and -0.0 gives 0. Larger or fractional values fall through to the
    // shortest form.
    if (std::floor(number) == number && std::fabs(number) < 9007199254740992.0) {
        out.append(QByteArray::number(static_cast<qint64>(number)));
        return;
    }
    // The shortest text that reads back as the same double, so 0.1 gives 0.1.
    out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

void appendIndent(QByteArray& out, int depth)
{
    out.append(QByteArray(depth * 2, ' '));
}

void appendValue(QByteArray& out, const QJsonValue& value, int depth)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double:
        // A value holding a 64-bit integer is written from that integer, so one beyond 2^53 keeps
        // every digit instead of passing through a double.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            out.append(QByteArray::number(value.toInteger()));
        else
            appendNumber(out, value.toDouble());
        break;
    case QJsonValue::String:
        appendString(out, value.toString());
        break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        // Empty containers stay on one line, with no inner newline or indent.
        if (array.isEmpty()) {
            out.append("[]");
            break;
        }
        out.append("[\n");
        for (qsizetype i = 0; i < array.size(); ++i) {
            appendIndent(out, depth + 1);
            appendValue(out, array.at(i), depth + 1);
            out.append(i + 1 < array.size() ? ",\n" : "\n");
        }
        appendIndent(out, depth);
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        QStringList keys = object.keys();
        // Sorted by Unicode scalar value, like a byte-wise sort of the UTF-8 keys.
        std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        if (keys.isEmpty()) {
            out.append("{}");
            break;
        }
        out.append("{\n");
        for (qsizetype i = 0; i < keys.size(); ++i) {
            appendIndent(out, depth + 1);
            appendString(out, keys.at(i));
            out.append(" : ");
            appendValue(out, object.value(keys.at(i)), depth + 1);
            out.append(i + 1 < keys.size() ? ",\n" : "\n");
        }
        appendIndent(out, depth);
        out.append('}');
        break;
    }
    }
}

} // namespace

QByteArray encode(const QJsonValue& value)
{
    QByteArray out;
    appendValue(out, value, 0);
    return out;
}

QString isoDate(const QDateTime& date)
{
    // Converted to UTC first so the literal Z is true; the format drops milliseconds.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseIsoDate(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(Z|[+-]\d{2}:\d{2})$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern only checks digit counts, so a day 02-30, hour 24 or second 60 makes an invalid
    // QDate or QTime and is refused here.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    const QString zone = match.captured(7);
    if (zone != QLatin1String("Z")) {
        // For "+05:30", mid(1, 2) is "05" and mid(4, 2) is "30", giving 19800 seconds; "-05:30"
        // gives -19800.
        const int hours = zone.mid(1, 2).toInt();
        const int minutes = zone.mid(4, 2).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    // The result is always in UTC: 10:00:00+02:00 comes back as 08:00:00 UTC.
    return QDateTime(day, time, QTimeZone(offsetSeconds)).toUTC();
}

std::optional<AtomicFile::Failure> writeAtomically(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes);
}

QString saveFailureText(
    const AtomicFile::Failure& failure, const QString& path, const QString& keptPrevious, const QString& maybeUnsaved)
{
    // keptPrevious() picks the sentence; %1 takes the displayed path and %2 the failure's reason.
    return (failure.keptPrevious() ? keptPrevious : maybeUnsaved).arg(Paths::displayPath(path), failure.reason());
}

} // namespace GlyphoraJson

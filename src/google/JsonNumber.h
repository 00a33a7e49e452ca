#pragma once

#include <QJsonValue>

#include <optional>

// Numbers of the Google metadata's JSON (ranks).
namespace JsonNumber {

// A JSON number that is a whole 64-bit integer (12, or 12.0), else nothing: Qt answers its default for
// anything else, so two different defaults tell.
inline std::optional<qint64> whole(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

} // namespace JsonNumber

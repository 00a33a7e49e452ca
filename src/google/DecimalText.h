#pragma once

#include <QStringView>

#include <optional>

// Decimal integers written by the Google metadata (weights in variant keys). Values of 2^62 or more, in
// either direction, count as no number: doubled or compared with 400 they would leave 64 bits.
namespace DecimalText {

inline constexpr qint64 kLimit = qint64(1) << 62;

// ASCII digits only, with an optional leading sign when allowed; nothing for anything else.
inline std::optional<qint64> value(QStringView text, bool allowSign)
{
    qsizetype at = 0;
    bool negative = false;
    if (allowSign && !text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        at = 1;
    }
    if (at == text.size())
        return std::nullopt;
    qint64 result = 0;
    for (; at < text.size(); ++at) {
        const char16_t ch = text.at(at).unicode();
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
        if (result > kLimit / 10)
            return std::nullopt;
        result = result * 10 + (ch - u'0');
        if (result >= kLimit)
            return std::nullopt;
    }
    return negative ? -result : result;
}

} // namespace DecimalText

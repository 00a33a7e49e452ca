/*
 * Looks up a character's Unicode name through ICU and gives nothing where there is none or the
 * lookup fails.
 */
#include "platform/UnicodeNames.h"

#include <unicode/uchar.h>

std::optional<QString> UnicodeNames::name(char32_t character)
{
    // No code point lies above U+10FFFF.
    if (character > 0x10FFFF)
        return std::nullopt;
    // The longest name in the database is well under 100 characters.
    char buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(
        static_cast<UChar32>(character), U_UNICODE_CHAR_NAME, buffer, static_cast<int32_t>(sizeof buffer), &status);
    // A name that fills the buffer would not fit whole, so it is refused, as is an empty one.
    if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(sizeof buffer))
        return std::nullopt;
    return QString::fromLatin1(buffer, length);
}

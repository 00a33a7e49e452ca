#pragma once

#include <QString>

#include <optional>

// Character names from the Unicode character database, through ICU.
namespace UnicodeNames {

// The character's name as the database gives it ("LATIN CAPITAL LETTER A", "CJK UNIFIED IDEOGRAPH-4E00");
// nothing for a character without one (private use, controls, unassigned code points, surrogates).
std::optional<QString> name(char32_t character);

} // namespace UnicodeNames

/*
 * Checks that UnicodeNames::name returns the database name of an assigned character. It returns
 * nothing for private use, a control character, a surrogate or a value beyond U+10FFFF.
 */
#include "platform/UnicodeNames.h"

#include <gtest/gtest.h>

namespace {

TEST(UnicodeNames, namesFromTheCharacterDatabase)
{
    const std::pair<char32_t, std::optional<QString>> cases[] = {
        { 0x41, QStringLiteral("LATIN CAPITAL LETTER A") },
        { 0x4E00, QStringLiteral("CJK UNIFIED IDEOGRAPH-4E00") },
        { 0x1F600, QStringLiteral("GRINNING FACE") },
        { 0xE000, std::nullopt }, // private use
        { 0x80, std::nullopt }, // a control character has no name, only an alias
        { 0xD800, std::nullopt },
        { 0x110000, std::nullopt },
    };
    for (const auto& [character, name] : cases)
        EXPECT_EQ(UnicodeNames::name(character), name) << std::hex << uint(character);
}

} // namespace

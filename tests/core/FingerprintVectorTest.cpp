/*
 * Checks that FingerprintVector::decode accepts only byte arrays that hold a whole number of
 * floats, and that it reads those floats in the machine's own byte order, byte for byte as a
 * memcpy of a float array lays them out.
 */
#include "core/FingerprintVector.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FingerprintVector, decodeReadsWholeFloatsOnly)
{
    // Each case pairs a byte count with the float count expected, or none. 3488 bytes give 872
    // floats of 4 bytes. 3487 and 10 leave a remainder and are refused. 0 bytes decode to an empty
    // list rather than to none.
    const std::pair<qsizetype, std::optional<qsizetype>> cases[] = {
        { 3488, 872 },
        { 3487, std::nullopt },
        { 8, 2 },
        { 0, 0 },
        { 10, std::nullopt },
    };
    for (const auto& [bytes, floats] : cases) {
        const auto decoded = FingerprintVector::decode(QByteArray(bytes, '\0'));
        ASSERT_EQ(decoded.has_value(), floats.has_value()) << bytes;
        if (decoded) {
            EXPECT_EQ(decoded->size(), *floats) << bytes;
        }
    }
}

TEST(FingerprintVector, decodeReadsHostOrderFloats)
{
    const float values[] = { 1.0f, -0.5f, 3.25e-7f };
    QByteArray bytes(sizeof values, '\0');
    std::memcpy(bytes.data(), values, sizeof values);
    EXPECT_EQ(FingerprintVector::decode(bytes), QList<float>({ 1.0f, -0.5f, 3.25e-7f }));
}

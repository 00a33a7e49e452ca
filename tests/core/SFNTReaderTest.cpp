/*
 * Tests SFNTReader::readOS2, both on OS/2 table bytes built by hand and on fixture faces opened
 * through FreeType. The hand-built tables show which fields are read at each table length, and
 * that out-of-range weight and width classes fall back to 400 and 5. The fixture faces check the
 * same reading end to end, including a null face, which gives default values.
 */
#include "core/SFNTReader.h"

#include "Sandbox.h"
#include "TestFace.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// An OS/2 table cut to `length` bytes, with the given values at their offsets where they fit.
QByteArray os2Table(qsizetype length, quint16 weight, quint16 width, quint16 fsType, quint8 panoseProportion = 0)
{
    // 64 zero bytes are written big-endian and then cut, so a short table holds only the fields
    // that fit before the cut.
    QByteArray table(64, '\0');
    const auto put16 = [&table](int offset, quint16 value) {
        table[offset] = char(value >> 8);
        table[offset + 1] = char(value & 0xFF);
    };
    put16(0, 4); // version
    put16(4, weight);
    put16(6, width);
    put16(8, fsType);
    // Byte 35 holds the proportion; a value of 9 marks the face as monospaced.
    table[35] = char(panoseProportion);
    return table.left(length);
}

} // namespace

TEST(SFNTReader, readsOnlyWhatTheTableHolds)
{
    using Info = SFNTReader::OS2Info;
    const struct {
        const char* what;
        QByteArray table;
        Info expected;
    } cases[] = {
        { "empty", {}, Info {} },
        { "9 bytes", os2Table(9, 700, 3, 0x0002, 9), Info {} },
        { "10 bytes", os2Table(10, 700, 3, 0x0104, 9), Info { 0x0104, 700, 3, false } },
        { "35 bytes", os2Table(35, 700, 3, 0x0104, 9), Info { 0x0104, 700, 3, false } },
        { "36 bytes, proportion 9", os2Table(36, 700, 3, 0x0104, 9), Info { 0x0104, 700, 3, true } },
        { "36 bytes, proportion 3", os2Table(36, 700, 3, 0x0104, 3), Info { 0x0104, 700, 3, false } },
        { "weight 0, width 0", os2Table(36, 0, 0, 0), Info { 0, 400, 5, false } },
        { "weight 1001, width 10", os2Table(36, 1001, 10, 0), Info { 0, 400, 5, false } },
        { "limits kept", os2Table(36, 1, 9, 0xFFFF), Info { 0xFFFF, 1, 9, false } },
        { "upper limits kept", os2Table(64, 1000, 1, 0), Info { 0, 1000, 1, false } },
    };
    for (const auto& c : cases) {
        const Info info = SFNTReader::readOS2(QByteArrayView(c.table));
        EXPECT_EQ(info.fsType, c.expected.fsType) << c.what;
        EXPECT_EQ(info.weightClass, c.expected.weightClass) << c.what;
        EXPECT_EQ(info.widthClass, c.expected.widthClass) << c.what;
        EXPECT_EQ(info.isPanoseMonospaced, c.expected.isPanoseMonospaced) << c.what;
    }
}

TEST(SFNTReader, readsTheOS2TableOfAFace)
{
    const struct {
        const char* file;
        SFNTReader::OS2Info expected;
    } cases[] = {
        { "plain-regular.ttf", { 0, 400, 5, false } },
        { "plain-bold.ttf", { 0, 700, 5, false } },
        { "fstype-restricted.ttf", { 0x0002, 400, 5, false } },
        { "mono.ttf", { 0, 400, 5, true } },
    };
    for (const auto& c : cases) {
        TestFace face(Sandbox::fixture(QString::fromLatin1(c.file)));
        ASSERT_TRUE(face) << c.file;
        EXPECT_EQ(SFNTReader::readOS2(face.face()), c.expected) << c.file;
    }
    // A null face gives the default values instead of reading memory.
    EXPECT_EQ(SFNTReader::readOS2(static_cast<FT_Face>(nullptr)), SFNTReader::OS2Info {});
}

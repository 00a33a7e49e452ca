/*
 * Checks that PostScriptNames::ofFile, a quick reader of a font file's tables, only ever answers
 * name and face pairs that a full FontSystem reading of the same file also gives. The first test
 * walks every .ttf and .ttc fixture and compares each answer against fullReading, then pins the
 * exact answer for a two-member collection and an empty one for a variable font. The second writes
 * damaged copies of that collection into a sandbox file and requires that any name read back pairs
 * with the same face index as in the intact file.
 */
#include "platform/PostScriptNames.h"
#include "platform/FontSystem.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

using Names = QList<std::pair<QString, FaceLocation>>;

// What a full reading of the file names each face.
Names fullReading(const QString& path)
{
    // Pairs each descriptor's PostScript name with its location, in the shape ofFile answers, so
    // QList::contains compares whole entries, path and face index included.
    Names names;
    for (const FontDescriptor& descriptor : FontSystem::descriptorsOfFile(path))
        names.append({ descriptor.postScriptName, descriptor.location });
    return names;
}

} // namespace

// The quick reading may leave a face out, never name one otherwise than FreeType does.
TEST(PostScriptNames, everyNameReadFromTheTablesIsTheOneAFullReadingGives)
{
    const QDir fonts(Sandbox::fixturesFolder() + QStringLiteral("/fonts"));
    int listed = 0;
    for (const QString& file : fonts.entryList({ QStringLiteral("*.ttf"), QStringLiteral("*.ttc") }, QDir::Files)) {
        const QString path = fonts.filePath(file);
        SCOPED_TRACE(file.toStdString());
        const Names full = fullReading(path);
        for (const auto& entry : PostScriptNames::ofFile(path)) {
            EXPECT_TRUE(full.contains(entry)) << entry.first.toStdString() << " at " << entry.second.faceIndex;
            ++listed;
        }
    }
    // More than ten entries must have been compared, so an empty fixtures folder or a reader that
    // answers nothing for every file fails here instead of passing vacuously.
    EXPECT_GT(listed, 10);
    // Both members of a collection; none of a variable font, whose faces are its instances.
    const QString collection = Sandbox::fixture(QStringLiteral("collection.ttc"));
    EXPECT_EQ(PostScriptNames::ofFile(collection),
        (Names { { QStringLiteral("GlyphoraPair-Regular"), { collection, 0 } },
            { QStringLiteral("GlyphoraPair-Bold"), { collection, 1 } } }));
    EXPECT_TRUE(PostScriptNames::ofFile(Sandbox::fixture(QStringLiteral("variable-named-instances.ttf"))).isEmpty());
}

TEST(PostScriptNames, aDamagedOrForeignFileGivesNoWrongName)
{
    Sandbox sandbox;
    QFile source(Sandbox::fixture(QStringLiteral("collection.ttc")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray whole = source.readAll();
    // The intact file's answer is the reference: a damaged copy may name fewer faces, or none, but
    // never a name at another face index.
    const Names intact = PostScriptNames::ofFile(source.fileName());

    QByteArray countless = whole;
    // Writes 0xFFFFFFFF big-endian into the 32-bit field at byte 8 of the collection header, the
    // case list's four billion members; the reader must not size its loop or reads by it.
    qToBigEndian<quint32>(0xFFFFFFFFu, countless.data() + 8);
    QByteArray offsetsOutside = whole;
    // Writes a value far past the file's end into the field at byte 12, the case list's member
    // lying outside the file.
    qToBigEndian<quint32>(0x7FFFFFF0u, offsetsOutside.data() + 12);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        { "empty", QByteArray() },
        { "not a font", QByteArray("just some text, long enough to hold a header") },
        { "cut in the header", whole.left(10) },
        { "cut in the offsets", whole.left(14) },
        { "cut in the first directory", whole.left(40) },
        { "cut in the middle", whole.left(whole.size() / 2) },
        { "cut before the end", whole.left(whole.size() - 1) },
        { "a collection of four billion members", countless },
        { "a member outside the file", offsetsOutside },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same sandbox file, truncated first, so ofFile sees one path with
        // new bytes each time.
        const QString path = sandbox.path(QStringLiteral("damaged.ttc"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.bytes), c.bytes.size());
        file.close();
        for (const auto& [name, location] : PostScriptNames::ofFile(path)) {
            // Only name and face index are compared: the path differs, as intact was read from the
            // fixture and this from the sandbox copy.
            const auto same = std::find_if(intact.begin(), intact.end(),
                [&](const auto& entry) { return entry.first == name && entry.second.faceIndex == location.faceIndex; });
            EXPECT_NE(same, intact.end()) << name.toStdString();
        }
    }
    // A folder in the file's place is nothing to read.
    EXPECT_TRUE(PostScriptNames::ofFile(sandbox.path(QString())).isEmpty());
}

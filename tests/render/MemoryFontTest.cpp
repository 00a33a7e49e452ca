/*
 * Tests that MemoryFont accepts only bytes that hold a whole font and compares by opening rather
 * than by content. They also check that FaceRenderer draws a memory font exactly as it draws the
 * same font from its file, on this thread and on a worker. fixtureBytes reads each fixture so that
 * the file path and the memory path start from the same bytes. Qt's family count is checked last,
 * showing the font never becomes a database family.
 */
#include "render/MemoryFont.h"
#include "render/FaceRenderer.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QtConcurrent>

namespace {

QByteArray fixtureBytes(const QString& name)
{
    QFile file(Sandbox::fixture(name));
    // A missing or unreadable fixture gives an empty array, so open() fails and the following
    // expectation or ASSERT_TRUE reports it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(MemoryFont, opensOnlyBytesThatHoldAnSfntFont)
{
    const QByteArray regular = fixtureBytes(QStringLiteral("plain-regular.ttf"));
    struct Case {
        const char* what;
        QByteArray bytes;
        bool opens;
    };
    const Case cases[] = {
        { "a TrueType font", regular, true },
        { "a collection (its first member)", fixtureBytes(QStringLiteral("collection.ttc")), true },
        { "nothing", QByteArray(), false },
        { "an HTML page", QByteArrayLiteral("<!DOCTYPE html><html><body>Erreur</body></html>"), false },
        { "the first bytes of a font", regular.left(8), false },
        { "a stylesheet", QByteArrayLiteral("@font-face { src: url(https://example.com/a.ttf); }"), false },
    };
    for (const Case& c : cases) {
        // Labels any failure below with this case's description.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MemoryFont::open(c.bytes).has_value(), c.opens);
    }
    const std::optional<MemoryFont> font = MemoryFont::open(regular);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), QStringLiteral("Glyphora Fixture"));
    EXPECT_EQ(font->styleName(), QStringLiteral("Regular"));
    // A default-constructed MemoryFont reports itself null, unlike any font open() returned.
    EXPECT_TRUE(MemoryFont().isNull());
}

TEST(MemoryFont, copiesAreEqualAndSeparateOpeningsOfTheSameBytesAreNot)
{
    const QByteArray bytes = fixtureBytes(QStringLiteral("plain-regular.ttf"));
    // Dereferencing is valid only because the fixture opened; the test relies on the first test's
    // case.
    const MemoryFont first = *MemoryFont::open(bytes);
    const MemoryFont copy = first;
    const MemoryFont second = *MemoryFont::open(bytes);
    EXPECT_EQ(copy, first);
    EXPECT_EQ(copy.key(), first.key());
    // Equality follows the opening, not the bytes: a copy shares identity and key, but reopening
    // identical bytes gives a distinct font.
    EXPECT_FALSE(second == first);
}

TEST(MemoryFont, rendererDrawsItLikeTheSameFontFromItsFileOnAnyThread)
{
    const QString path = Sandbox::fixture(QStringLiteral("plain-bold.ttf"));
    // Counted before open() so that the final check covers opening and every render.
    const int familiesBefore = QFontDatabase::families().size();
    const std::optional<MemoryFont> font = MemoryFont::open(fixtureBytes(QStringLiteral("plain-bold.ttf")));
    ASSERT_TRUE(font);

    FaceRenderer renderer;
    FaceRenderer::Request fromFile;
    fromFile.face = { path, 0 };
    fromFile.text = QStringLiteral("Aperçu HOH");
    fromFile.pixelSize = 40;
    FaceRenderer::Request fromMemory = fromFile;
    // Clearing face leaves memoryFont as the only source, so the comparison exercises the memory
    // path.
    fromMemory.face = {};
    fromMemory.memoryFont = *font;

    const FaceRenderer::Sample expected = renderer.render(fromFile);
    const FaceRenderer::Sample drawn = renderer.render(fromMemory);
    // The renderer must not substitute another face for the memory font.
    EXPECT_FALSE(drawn.metrics.usedFallback);
    EXPECT_EQ(drawn.image, expected.image);
    // A worker thread draws it from the same shared bytes.
    FaceRenderer other;
    // result() blocks until the worker finishes, so the by-reference captures of other and
    // fromMemory stay valid.
    const FaceRenderer::Sample onWorker = QtConcurrent::run([&] { return other.render(fromMemory); }).result();
    EXPECT_EQ(onWorker.image, expected.image);
    // The memory font is part of the request's identity: another font is another sample.
    FaceRenderer::Request otherFont = fromMemory;
    otherFont.memoryFont = *MemoryFont::open(fixtureBytes(QStringLiteral("mono.ttf")));
    EXPECT_FALSE(otherFont == fromMemory);
    // A different memory font must change the pixels, not just the request's equality.
    EXPECT_NE(renderer.render(otherFont).image, drawn.image);
    // Nothing was registered with Qt's font database.
    EXPECT_EQ(QFontDatabase::families().size(), familiesBefore);
}

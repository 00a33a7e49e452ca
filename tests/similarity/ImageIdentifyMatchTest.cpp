// Comparing a reading with candidate fonts: coverage, best face per family, ranking and progress.
#include "similarity/ImageIdentify.h"

#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <mutex>

namespace {

FontRecord fixtureRecord(const QString& file, const QString& postScriptName, const QString& family,
    const QString& style = QStringLiteral("Regular"))
{
    FontRecord record;
    record.postScriptName = postScriptName;
    record.family = family;
    record.style = style;
    record.filePath = Sandbox::fixture(file);
    return record;
}

FontRecord plainRegular()
{
    return fixtureRecord(QStringLiteral("plain-regular.ttf"), QStringLiteral("GlyphoraFixture-Regular"),
        QStringLiteral("Glyphora Fixture"));
}

FontRecord plainBold()
{
    return fixtureRecord(QStringLiteral("plain-bold.ttf"), QStringLiteral("GlyphoraFixture-Bold"),
        QStringLiteral("Glyphora Fixture"), QStringLiteral("Bold"));
}

FontRecord frenchCyrillic()
{
    return fixtureRecord(QStringLiteral("french-cyrillic.ttf"), QStringLiteral("GlyphoraMulti-Regular"),
        QStringLiteral("Glyphora Multi"));
}

std::shared_ptr<const FontSource> source(const FontRecord& record)
{
    // Sources are shared pointers, so the tie check can tell two sources of the same face apart by
    // identity.
    return std::make_shared<const FontSource>(record);
}

// What the image would give when the word is set in this face.
ImageIdentify::Reading readingIn(const QString& word, const FontSource& face)
{
    ImageIdentify::Reading reading;
    reading.word = word;
    // The word is rendered at size 60 in the given face. EXPECT is used instead of ASSERT because
    // this helper returns a value; on failure the reading keeps an empty shape.
    std::optional<ImageIdentify::Shape> shape = ImageIdentify::reference(word, face, 60);
    EXPECT_TRUE(shape);
    if (shape)
        reading.shape = std::move(*shape);
    return reading;
}

MemoryFont memoryFontOf(const QString& file)
{
    QFile font(Sandbox::fixture(file));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly));
    // If the bytes do not open, a default MemoryFont is used.
    return MemoryFont::open(font.readAll()).value_or(MemoryFont());
}

QStringList ids(const QList<ImageIdentify::Match>& matches)
{
    QStringList result;
    // The ids keep the order of the matches.
    for (const ImageIdentify::Match& match : matches)
        result.append(match.source->id());
    return result;
}

} // namespace

TEST(ImageIdentifyMatch, progressIsReportedEveryTwoHundredCandidatesThenAtTheEnd)
{
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("Bonjour"), *source(plainRegular()));
    // Every candidate has an empty file path and so cannot be opened: no match is found, but
    // progress is still reported, for 450 candidates and for none.
    for (const int count : { 450, 0 }) {
        SCOPED_TRACE(count);
        QList<std::shared_ptr<const FontSource>> candidates;
        for (int i = 0; i < count; ++i) {
            FontRecord gone = plainRegular();
            gone.postScriptName = QStringLiteral("Gone-%1").arg(i);
            gone.filePath.clear();
            candidates.append(source(gone));
        }
        // The callback is guarded and the interim reports are sorted, so the check holds whether
        // reports come from several threads and in any order.
        std::mutex lock;
        std::vector<double> reports;
        const QList<ImageIdentify::Match> matches = ImageIdentify::match(reading, candidates, 12, [&](double fraction) {
            std::lock_guard guard(lock);
            reports.push_back(fraction);
        });
        EXPECT_TRUE(matches.isEmpty());
        ASSERT_FALSE(reports.empty());
        // The last report is always 1.0, even for zero candidates.
        EXPECT_EQ(reports.back(), 1.0);
        reports.pop_back();
        std::sort(reports.begin(), reports.end());
        // With 450 candidates, interim reports come at 200 and 400 only; with none, the final 1.0
        // is the only report.
        const std::vector<double> expected
            = count == 450 ? std::vector<double> { 200.0 / 450, 400.0 / 450 } : std::vector<double> {};
        EXPECT_EQ(reports, expected);
    }
}

TEST(ImageIdentifyMatch, aFaceLackingACharacterOfTheWordIsNeverListed)
{
    const auto multi = source(frenchCyrillic());
    // "été" needs é, so only the face that can draw it may be listed.
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("été"), *multi);
    const QList<ImageIdentify::Match> matches = ImageIdentify::match(reading, { source(plainRegular()), multi }, 12);
    EXPECT_EQ(ids(matches), QStringList { QStringLiteral("GlyphoraMulti-Regular") });
    ASSERT_EQ(matches.size(), 1);
    // A word read in its own face scores above 0.9.
    EXPECT_GT(matches.first().score, 0.9f);
}

TEST(ImageIdentifyMatch, theBestFaceStandsForItsFamily)
{
    const auto bold = source(plainBold());
    const auto regular = source(plainRegular());
    const auto multi = source(frenchCyrillic());
    // The fixture faces are boxes; the bold face differs in its capital I alone.
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("Ivoire"), *bold);
    // Regular and bold belong to one family, so only the better face, bold, stands for it; the
    // other family is still listed, and scores fall from first to last.
    const QList<ImageIdentify::Match> matches = ImageIdentify::match(reading, { regular, multi, bold }, 12);
    EXPECT_EQ(ids(matches),
        (QStringList { QStringLiteral("GlyphoraFixture-Bold"), QStringLiteral("GlyphoraMulti-Regular") }));
    for (qsizetype i = 1; i < matches.size(); ++i)
        EXPECT_GE(matches.at(i - 1).score, matches.at(i).score);
    // The limit caps the number of families listed.
    EXPECT_EQ(ImageIdentify::match(reading, { regular, multi, bold }, 1).size(), 1);

    // On equal scores the face listed first stays.
    const auto again = source(plainBold());
    // Two sources of the same face score equally, and the one listed first is kept, as the pointer
    // comparison shows.
    const QList<ImageIdentify::Match> tie = ImageIdentify::match(reading, { bold, again }, 12);
    ASSERT_EQ(tie.size(), 1);
    EXPECT_EQ(tie.first().source, bold);
}

// A Google family installed in the library was listed twice, once as the library's and once as Google's.
TEST(ImageIdentifyMatch, aFamilyTheLibraryHasIsListedOnceAsTheLibrarys)
{
    const auto bold = source(plainBold());
    const auto regular = source(plainRegular());
    const auto google = [](const char* family, const char* file) {
        // A Google source is built from a family name and an in-memory font; its id is "google:"
        // followed by the family.
        return std::make_shared<const FontSource>(QString::fromUtf8(family), memoryFontOf(QString::fromLatin1(file)));
    };
    const auto googleSame = google("Glyphora Fixture", "plain-regular.ttf");
    const auto googleOther = google("Glyphora Other", "plain-regular.ttf");
    FontRecord renamed = plainRegular();
    renamed.postScriptName = QStringLiteral("GlyphoraRenamed-Regular");
    // The record names a face the file does not hold, so it cannot draw the word.
    const auto stale = source(renamed);

    struct Case {
        const char* what;
        std::shared_ptr<const FontSource> readIn;
        QList<std::shared_ptr<const FontSource>> candidates;
        QStringList listed; // sorted
    };
    // A Google family whose name matches a library family is dropped in favour of the library's
    // best face, while a Google family with another name is kept. The library's face stands even
    // when Google's scores higher, unless no library face can draw the word.
    const Case cases[] = {
        { "the library's best face stands for both", bold, { regular, googleSame, googleOther, bold },
            { QStringLiteral("GlyphoraFixture-Bold"), QStringLiteral("google:Glyphora Other") } },
        { "even where Google's scores better", regular, { googleSame, bold },
            { QStringLiteral("GlyphoraFixture-Bold") } },
        { "Google's when no face of the library's can draw the word", regular, { stale, googleSame },
            { QStringLiteral("google:Glyphora Fixture") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImageIdentify::Reading reading = readingIn(QStringLiteral("Ivoire"), *c.readIn);
        QStringList listed = ids(ImageIdentify::match(reading, c.candidates, 12));
        // Only which sources are listed matters here, not their rank, so the ids are sorted first.
        listed.sort();
        EXPECT_EQ(listed, c.listed);
    }
    // Where Google's scores better, indeed.
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("Ivoire"), *regular);
    EXPECT_GT(ImageIdentify::match(reading, { googleSame }, 12).value(0).score,
        ImageIdentify::match(reading, { bold }, 12).value(0).score);
}

TEST(ImageIdentifyMatch, aFaceTheSystemNoLongerKnowsGivesNoMatch)
{
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("Bonjour"), *source(plainRegular()));
    // The file holds GlyphoraFixture-Regular, not the name the record asks for.
    FontRecord replaced = plainRegular();
    replaced.postScriptName = QStringLiteral("GlyphoraRenamed-Regular");
    const auto stale = source(replaced);
    // The renamed record neither opens nor yields a verified location, so it gives no match.
    EXPECT_TRUE(ImageIdentify::match(reading, { stale }, 12).isEmpty());
    EXPECT_FALSE(stale->open());
    EXPECT_FALSE(stale->verifiedLocation());
}

TEST(ImageIdentifyMatch, scoresCompareLettersOrTheWholeWord)
{
    const ImageIdentify::Reading reading = readingIn(QStringLiteral("Bonjour"), *source(plainRegular()));
    ASSERT_GE(reading.shape.letters.size(), 2u);
    // A shape compared with itself letter by letter scores 1.0, while a whole-word comparison of
    // identical shapes gives 0.97.
    EXPECT_FLOAT_EQ(ImageIdentify::score(reading.shape, reading.shape), 1.0f);
    ImageIdentify::Shape whole = reading.shape;
    whole.letters.clear();
    EXPECT_FLOAT_EQ(ImageIdentify::score(whole, whole), 0.97f);
    // A reference with another letter count is compared as a whole word.
    ImageIdentify::Shape fewer = reading.shape;
    fewer.letters.pop_back();
    // With the letter counts unequal, the comparison falls back to the whole word, hence 0.97.
    EXPECT_FLOAT_EQ(ImageIdentify::score(reading.shape, fewer), 0.97f);
    ImageIdentify::Shape empty = whole;
    std::fill(empty.word.begin(), empty.word.end(), 0.0f);
    // An all-zero word map scores 0 even against itself.
    EXPECT_FLOAT_EQ(ImageIdentify::score(empty, empty), 0.0f);
}

TEST(ImageIdentifyMatch, theReferenceSizeStaysBetweenTwelveAndTwoHundredPoints)
{
    const auto regular = source(plainRegular());
    // The fixture's letters are solid boxes 700 units high: at 200 points the ink is 140 pixels high.
    const std::optional<ImageIdentify::Shape> large = ImageIdentify::reference(QStringLiteral("HHH"), *regular, 5000);
    const std::optional<ImageIdentify::Shape> small = ImageIdentify::reference(QStringLiteral("HHH"), *regular, 1);
    ASSERT_TRUE(large && small);
    EXPECT_NEAR(large->inkHeight, 140, 2);
    EXPECT_NEAR(small->inkHeight, 12 * 0.7, 2);
}

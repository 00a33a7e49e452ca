#include "export/QtSpecimenCanvas.h"
#include "export/SpecimenExporter.h"
#include "platform/Paths.h"
#include "platform/PrivateFontCopies.h"
#include "render/FaceRenderer.h"

#include "ExportTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <thread>

using namespace export_test;

namespace {

QString fixture(const char* name)
{
    return Sandbox::fixture(QString::fromLatin1(name));
}

QString extraFixture(const char* name)
{
    return Sandbox::fixturesFolder() + QStringLiteral("/fonts-extra/") + QLatin1String(name);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes to files beyond `bytes` fail (EFBIG) for as long as it lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_handler)(int) = nullptr;
};

// The lines of /proc/self/maps that name a file inside the folder.
QStringList mappedFrom(const QString& folder)
{
    QStringList found;
    for (const QString& line :
        QString::fromUtf8(contents(QStringLiteral("/proc/self/maps"))).split(QLatin1Char('\n'))) {
        if (line.contains(folder))
            found.append(line);
    }
    return found;
}

class SpecimenExportTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(SpecimenExportTest, pdfHoldsOnePagePerFamilyInOrderWithTheFacesEmbedded)
{
    const QList<FontFamily> families = debianFamilies();
    ASSERT_EQ(families.size(), 5);
    const QString pdf = path(QStringLiteral("five.pdf"));
    ASSERT_TRUE(SpecimenExporter::exportPDF(families, pdf, SpecimenExporter::optionsFor(QString())));

    const QString info = poppler(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Spécimen — 5 familles\\n"))))
        << info.toStdString();
    const QString sizes = poppler(QStringLiteral("pdfinfo"),
        { QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("5"), pdf });
    EXPECT_EQ(sizes.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +595 x 842 pts"))), 5)
        << sizes.toStdString();

    for (int page = 1; page <= families.size(); ++page) {
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(families.at(page - 1).name)) << page << text.toStdString();
        // Set as text in the face itself, so it can be selected and searched.
        EXPECT_TRUE(text.contains(QStringLiteral("Sablewick Studio"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("Bold — Hamburgefonstiv"))) << page;
    }

    const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
    for (const char* face : { "DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSansMono", "LiberationSans",
             "LiberationSerif-Italic" }) {
        EXPECT_TRUE(embeds(fonts, QLatin1String(face))) << face << "\n" << fonts.toStdString();
    }
}

// DejaVu Serif's eight styles do not all fit under the waterfall and the character set: the header keeps
// the family's count, the page counts the styles it left out, and the PDF is titled after the family.
TEST_F(SpecimenExportTest, aSheetTooShortForEveryStyleSaysHowManyItLeftOut_mendedSilentDrop)
{
    QStringList files;
    for (const char* stem : { "DejaVuSerif", "DejaVuSerifCondensed" }) {
        for (const char* suffix : { "", "-Bold", "-Italic", "-BoldItalic" })
            files.append(kDejaVu + QLatin1String(stem) + QLatin1String(suffix) + QStringLiteral(".ttf"));
    }
    const FontFamily family = familyOf(files);
    ASSERT_EQ(family.faces.size(), 8);
    const QString pdf = path(QStringLiteral("serif.pdf"));
    ASSERT_TRUE(SpecimenExporter::exportPDF({ family }, pdf, SpecimenExporter::optionsFor(QString())));

    const QString info = poppler(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Title:\\s+%1\\n").arg(QRegularExpression::escape(family.name)))))
        << info.toStdString();
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("8 graisses"))) << text.toStdString();
    const qsizetype shown = text.count(QStringLiteral("Hamburgefonstiv"));
    EXPECT_GE(shown, 2);
    EXPECT_LT(shown, 8);
    EXPECT_TRUE(text.contains(QStringLiteral("%1 graisse%2 ne tien%3 pas sur cette page.")
                                  .arg(QString::number(8 - shown), shown == 7 ? QString() : QStringLiteral("s"),
                                      shown == 7 ? QStringLiteral("t") : QStringLiteral("nent"))))
        << text.toStdString();
}

// Faces whose licence forbids embedding are drawn as their outlines: the PDF carries no copy of them, and
// their lines are no text, while an ordinary face beside them is embedded.
TEST_F(SpecimenExportTest, restrictedFacesAreDrawnAsOutlinesAndNeverEmbedded)
{
    const QList<FontFamily> families { familyOf({ fixture("plain-regular.ttf"), fixture("plain-bold.ttf") }),
        familyOf({ extraFixture("fstype-restricted-editable.ttf") }), familyOf({ fixture("fstype-restricted.ttf") }) };
    const QString pdf = path(QStringLiteral("restricted.pdf"));
    ASSERT_TRUE(SpecimenExporter::exportPDF(families, pdf, SpecimenExporter::optionsFor(QStringLiteral("Probe"))));

    const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
    EXPECT_TRUE(fonts.contains(QStringLiteral("GlyphoraFixture-Regular"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("GlyphoraGuarded"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("GlyphoraRestricted"))) << fonts.toStdString();

    EXPECT_TRUE(pageText(pdf, 1).contains(QStringLiteral("Probe")));
    for (int page : { 2, 3 }) {
        const QString text = pageText(pdf, page);
        EXPECT_TRUE(text.contains(families.at(page - 1).name)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Probe"))) << text.toStdString();
    }
}

// How each kind of face reaches the page.
TEST_F(SpecimenExportTest, eachFaceIsDrawnTheWayItsFileAllows)
{
    using Kind = QtSpecimenCanvas::LineKind;
    auto record = [](const QString& file, int index = 0) {
        const QList<FontRecord> records = recordsOf({ file });
        return index < records.size() ? records.at(index) : FontRecord {};
    };
    FontRecord missing = record(fixture("plain-regular.ttf"));
    missing.postScriptName = QStringLiteral("NoSuchFace-Regular");
    missing.filePath = path(QStringLiteral("gone.ttf"));
    FontRecord lightInstance;
    for (const FontRecord& face : recordsOf({ fixture("variable-named-instances.ttf") })) {
        if (face.postScriptName.endsWith(QStringLiteral("Light")) || face.style == QStringLiteral("Light"))
            lightInstance = face;
    }
    ASSERT_FALSE(lightInstance.postScriptName.isEmpty());

    const std::pair<const char*, FontRecord> cases[] = {
        { "an embeddable face", record(fixture("plain-regular.ttf")) },
        { "fsType 0x0002", record(fixture("fstype-restricted.ttf")) },
        { "fsType 0x000A", record(extraFixture("fstype-restricted-editable.ttf")) },
        { "a named instance", lightInstance },
        { "colour layers", record(fixture("color.ttf")) },
        { "no file", missing },
    };
    const Kind expected[] = { Kind::text, Kind::outline, Kind::outline, Kind::outline, Kind::image, Kind::substitute };

    QImage blank(240, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    QImage image = blank;
    QPainter painter(&image);
    FaceRenderer renderer;
    QtSpecimenCanvas canvas(painter, 100, renderer);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(canvas.lineKind(cases[i].second), expected[i]);
        // Every way draws the line, measured on the face.
        painter.fillRect(image.rect(), Qt::white);
        canvas.drawLine(QStringLiteral("HHH"), cases[i].second, 30, QPointF(10, 40), 200);
        EXPECT_NE(image, blank);
        EXPECT_GT(canvas.lineMetrics(cases[i].second, 30).ascent, 0);
    }
    EXPECT_EQ(canvas.lineCount(Kind::text), 1);
    EXPECT_EQ(canvas.lineCount(Kind::outline), 3);
    EXPECT_EQ(canvas.lineCount(Kind::image), 1);
    EXPECT_EQ(canvas.lineCount(Kind::substitute), 1);
}

// A sheet of a font for another script was a page of .notdef boxes: Qt's font, kept to the face's own
// glyphs, set boxes for the Latin sample, the character set and the style names. The sheet draws them as
// the screen does, in the fallback face, set as text in it, so the line's ink is the screen sample's.
TEST_F(SpecimenExportTest, aFaceLackingTheCharactersDrawsThemInTheFallbackAsTheScreenDoes_mendedNotdefBoxes)
{
    using Kind = QtSpecimenCanvas::LineKind;
    const QString adlam = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansAdlam-Regular.ttf");
    // A Latin face for the fallback to find, in a system folder as any desktop has it, and known to Qt as
    // the desktop's fonts are.
    const QString latin = kDejaVu + QStringLiteral("DejaVuSans.ttf");
    Sandbox desktop;
    desktop.setFontFolders({ desktop.linkFonts(QStringLiteral("fonts"), { latin }) });
    ASSERT_FALSE(recordsOf({ latin }).isEmpty());
    const QList<FontRecord> records = recordsOf({ adlam });
    ASSERT_FALSE(records.isEmpty());
    const FontRecord face = records.first();

    // The ink of a line: black pixels, and their bounds.
    const auto ink = [](const QImage& image) {
        QRect bounds;
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    bounds |= QRect(x, y, 1, 1);
                    ++count;
                }
            }
        }
        return std::pair { bounds, count };
    };
    FaceRenderer renderer;
    struct Case {
        const char* name;
        QString text;
        Kind drawnAs;
    };
    const Case cases[] = {
        { "a Latin sample", QStringLiteral("Sablewick Studio"), Kind::text },
        { "Latin around Adlam letters", QStringLiteral("Regular — \U0001E900\U0001E901\U0001E902"), Kind::text },
        { "the face's own letters", QStringLiteral("\U0001E900\U0001E901\U0001E902 \U0001E922\U0001E923"), Kind::text },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dot per point, as on the sheet's pages.
        QImage page(420, 80, QImage::Format_ARGB32_Premultiplied);
        page.setDotsPerMeterX(2835);
        page.setDotsPerMeterY(2835);
        page.fill(Qt::white);
        QPainter painter(&page);
        QtSpecimenCanvas canvas(painter, page.height(), renderer);
        ASSERT_EQ(canvas.lineKind(face), Kind::text) << "the face itself may be embedded";
        canvas.drawLine(c.text, face, 30, QPointF(10, 30), 400);
        painter.end();
        EXPECT_EQ(canvas.lineCount(c.drawnAs), 1);

        // The screen's sample of the same line, at the same place.
        FaceRenderer::Request request;
        request.face = { adlam, 0 };
        request.text = c.text;
        request.pixelSize = 30;
        request.maxWidth = 400;
        const FaceRenderer::Sample sample = renderer.render(request);
        ASSERT_FALSE(sample.isNull());
        QImage screen(page.size(), QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::white);
        QPainter(&screen).drawImage(QPointF(10, page.height() - 30) - sample.origin, sample.image);

        const auto [drawnBounds, drawnCount] = ink(page);
        const auto [screenBounds, screenCount] = ink(screen);
        ASSERT_GT(screenCount, 0);
        for (int edge = 0; edge < 4; ++edge) {
            const int drawn[] = { drawnBounds.left(), drawnBounds.top(), drawnBounds.right(), drawnBounds.bottom() };
            const int shown[]
                = { screenBounds.left(), screenBounds.top(), screenBounds.right(), screenBounds.bottom() };
            EXPECT_NEAR(drawn[edge], shown[edge], 2) << "edge " << edge;
        }
        EXPECT_NEAR(drawnCount, screenCount, screenCount / 8);
    }
}

// Qt reads the system's folders only: a face from the user's folders reached the sheet as outlines, with
// no text to select or search. It is now lent to Qt from a copy in memory, as long as the canvas draws,
// and proven to be the exact face before it is set as text.
TEST_F(SpecimenExportTest, facesOfTheUsersFoldersAreSetAsTextFromPrivateCopies_mendedOutlinesOnly)
{
    using Kind = QtSpecimenCanvas::LineKind;
    const Sandbox sandbox;
    const QString user = sandbox.copyFixtures(QStringLiteral("home/.local/share/fonts"),
        { QStringLiteral("plain-italic.ttf"), QStringLiteral("mono.ttf"), QStringLiteral("fstype-restricted.ttf"),
            QStringLiteral("variable-named-instances.ttf"), QStringLiteral("../fonts-extra/collection-four.ttc"),
            QStringLiteral("../fonts-extra/plain-regular-v2.ttf") });
    ASSERT_EQ(user, Paths::userFontsFolder());
    const auto inUserFolder = [&](const char* file, const char* postScriptName) {
        for (const FontRecord& face : recordsReadFrom({ user + QLatin1Char('/') + QLatin1String(file) })) {
            if (face.postScriptName == QLatin1String(postScriptName))
                return face;
        }
        ADD_FAILURE() << postScriptName;
        return FontRecord {};
    };
    // The first version of the face that plain-regular-v2.ttf updates, known to Qt under the same names.
    const FontRecord system = recordsOf({ fixture("plain-regular.ttf") }).value(0);

    const struct {
        const char* name;
        FontRecord face;
        qint64 budget;
        Kind drawnAs;
        int copies;
    } cases[] = {
        { "a face of the user's folder", inUserFolder("plain-italic.ttf", "GlyphoraFixture-Italic"),
            InterfaceFonts::kMaxTotalBytes, Kind::text, 1 },
        { "a collection member", inUserFolder("collection-four.ttc", "GlyphoraQuad-Bold"),
            InterfaceFonts::kMaxTotalBytes, Kind::text, 1 },
        { "another version of a face Qt has", inUserFolder("plain-regular-v2.ttf", "GlyphoraFixture-Regular"),
            InterfaceFonts::kMaxTotalBytes, Kind::text, 1 },
        { "a face Qt reads itself", system, InterfaceFonts::kMaxTotalBytes, Kind::text, 0 },
        { "a file over the copies' bounds", inUserFolder("mono.ttf", "GlyphoraFixed-Regular"), 1000, Kind::outline, 0 },
        { "a named instance", inUserFolder("variable-named-instances.ttf", "GlyphoraVariable-Light"),
            InterfaceFonts::kMaxTotalBytes, Kind::outline, 0 },
        { "a restricted licence", inUserFolder("fstype-restricted.ttf", "GlyphoraRestricted-Regular"),
            InterfaceFonts::kMaxTotalBytes, Kind::outline, 0 },
    };
    FaceRenderer renderer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateFontCopies copies(c.budget);
        QImage image(240, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QtSpecimenCanvas canvas(painter, 100, renderer, &copies);
        EXPECT_EQ(canvas.lineKind(c.face), c.drawnAs);
        EXPECT_EQ(copies.count(), c.copies);
        canvas.drawLine(QStringLiteral("HHH"), c.face, 30, QPointF(10, 40), 200);
        EXPECT_EQ(canvas.lineCount(c.drawnAs), 1);
    }
    EXPECT_TRUE(mappedFrom(user).isEmpty()) << mappedFrom(user).join(QLatin1Char('\n')).toStdString();
}

// The sheet of a family from the user's folder holds its sample text and embeds its faces. The file is
// emptied in place while the sheet is drawn: the export goes on from the copies, the files are never
// mapped, and the copies are given back afterwards, Qt's other fonts kept.
TEST_F(SpecimenExportTest, aSheetOfTheUsersFontsHoldsTheirTextAndSurvivesTheirRewrite_mendedOutlinesOnly)
{
    const Sandbox sandbox;
    const QString user
        = sandbox.copyFixtures(QStringLiteral("home/.local/share/fonts"), { QStringLiteral("collection.ttc") });
    const QString file = user + QStringLiteral("/collection.ttc");
    const QList<FontRecord> faces = recordsReadFrom({ file });
    ASSERT_EQ(faces.size(), 2);
    const FontFamily family { faces.first().family, faces };
    // A font Qt was given before, which must stay.
    const int earlier = QFontDatabase::addApplicationFontFromData(contents(fixture("measure-sans.ttf")));
    ASSERT_GE(earlier, 0);
    const bool knownBefore = QFontDatabase::families().contains(family.name);

    const QString pdf = path(QStringLiteral("user.pdf"));
    SpecimenExporter::Progress progress;
    QStringList mappedWhileDrawing;
    progress.onPage = [&](int done, int) {
        mappedWhileDrawing += mappedFrom(user);
        QFile rewritten(file);
        if (done == 1) {
            ASSERT_TRUE(rewritten.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
    };
    ASSERT_TRUE(
        SpecimenExporter::exportPDF({ family, family }, pdf, SpecimenExporter::optionsFor(QString()), progress));
    EXPECT_TRUE(mappedWhileDrawing.isEmpty()) << mappedWhileDrawing.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mappedFrom(user).isEmpty()) << mappedFrom(user).join(QLatin1Char('\n')).toStdString();

    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Sablewick Studio"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))) << text.toStdString();
    const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
    for (const char* face : { "GlyphoraPair-Regular", "GlyphoraPair-Bold" }) {
        EXPECT_TRUE(embeds(fonts, QLatin1String(face))) << face << "\n" << fonts.toStdString();
    }

    const QStringList known = QFontDatabase::families();
    EXPECT_EQ(known.contains(family.name), knownBefore) << "given back";
    EXPECT_TRUE(known.contains(QStringLiteral("Probe Gamma")));
    QFontDatabase::removeApplicationFont(earlier);
}

// A sample in several scripts reached the sheet as outlines, nothing of it to select or search, as soon as
// the face lacked one of its scripts; and a face that draws Arabic itself set the space before the Arabic
// word after it, so « 日本語 » and « العربية » touched. Each face's glyphs are now set as text where the
// screen lays them out, the fallback faces embedded beside the family's own.
TEST_F(SpecimenExportTest, aSampleInSeveralScriptsKeepsEveryCharacterAsText_mendedOutlinesAndLostSpace)
{
    const QString sample = QStringLiteral("Ωμέγα Жук ไทย 日本語 العربية");
    const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/");
    const QStringList fallbacks { noto + QStringLiteral("NotoSansThai-Regular.ttf"),
        QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"),
        noto + QStringLiteral("NotoSansArabic-Regular.ttf") };
    // The fallback faces in a system folder, as the desktop has them, and known to Qt as it knows them.
    Sandbox desktop;
    desktop.setFontFolders({ desktop.linkFonts(QStringLiteral("fonts"), fallbacks) });
    ASSERT_EQ(recordsOf(fallbacks).size(), 12) << "Thai, the ten CJK faces and Arabic";

    // What a reader gets back of a line: Qt names each glyph after the first character its font maps to
    // it (日 is the radical ⽇, Arabic letters are their presentation forms), and pdftotext marks the
    // right-to-left words: the same characters once folded by compatibility and the marks left out.
    const auto read = [](const QString& line) {
        QString text = line.normalized(QString::NormalizationForm_KC);
        text.remove(QRegularExpression(QStringLiteral("[\u200E\u200F\u202A-\u202E\u2066-\u2069]")));
        return text.trimmed();
    };
    const struct {
        const char* name;
        FontFamily family;
    } cases[] = {
        { "a face that draws the Greek, Cyrillic and Arabic words itself",
            familyOf({ kDejaVu + QStringLiteral("DejaVuSans.ttf") }) },
        { "a face that draws the Greek and Cyrillic words only",
            familyOf({ kLiberation + QStringLiteral("LiberationSans-Regular.ttf") }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = path(QStringLiteral("scripts.pdf"));
        ASSERT_TRUE(SpecimenExporter::exportPDF({ c.family }, pdf, SpecimenExporter::optionsFor(sample)));
        int whole = 0;
        const QStringList lines = pageText(pdf, 1).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QString text = read(line);
            if (text == sample) {
                ++whole;
            } else if (text.startsWith(sample.left(3))) {
                // Cut at the page's width, every character before the cut kept (the mark of the cut may
                // come out before the right-to-left letters that precede it).
                const QString mark = QStringLiteral("...");
                EXPECT_TRUE(text.contains(mark) && sample.startsWith(QString(text).remove(mark).trimmed()))
                    << text.toStdString();
            }
        }
        EXPECT_GE(whole, 3) << lines.join(QLatin1Char('\n')).toStdString();
        const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
        for (const char* face : { "NotoSansThai-Regular", "NotoSansCJK\\w+-Regular" }) {
            EXPECT_TRUE(embeds(fonts, QLatin1String(face))) << face << "\n" << fonts.toStdString();
        }
    }
}

// A fallback face set as text is embedded: one whose licence forbids it draws its characters as outlines,
// the face's own characters beside them staying text. The line is drawn alone on a PDF page, so that no
// system text is set in whatever font Qt takes for the desktop's.
TEST_F(SpecimenExportTest, aFallbackFaceThatMayNotBeEmbeddedDrawsItsCharactersAsOutlines)
{
    using Kind = QtSpecimenCanvas::LineKind;
    const QList<FontRecord> thai
        = recordsOf({ QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf") });
    ASSERT_FALSE(thai.isEmpty());
    // The only face with Latin letters, known to Qt as a desktop's font.
    Sandbox desktop;
    const QString restricted = fixture("fstype-restricted.ttf");
    desktop.setFontFolders({ desktop.linkFonts(QStringLiteral("fonts"), { restricted }) });
    ASSERT_FALSE(recordsOf({ restricted }).isEmpty());

    const QString pdf = path(QStringLiteral("line.pdf"));
    {
        PrivateFontCopies copies;
        QPdfWriter writer(pdf);
        writer.setResolution(72);
        QPainter painter(&writer);
        FaceRenderer renderer;
        QtSpecimenCanvas canvas(painter, 200, renderer, &copies);
        canvas.drawLine(QStringLiteral("Probe ไทย"), thai.first(), 30, QPointF(20, 100), 400);
        EXPECT_EQ(canvas.lineKind(thai.first()), Kind::text);
        EXPECT_EQ(canvas.lineCount(Kind::outline), 1) << "some of its characters are outlines";
        EXPECT_EQ(copies.count(), 0);
    }
    const QString text = pageText(pdf, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("ไทย"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Probe"))) << text.toStdString();
    const QString fonts = poppler(QStringLiteral("pdffonts"), { pdf });
    EXPECT_TRUE(embeds(fonts, QStringLiteral("NotoSansThai-Regular"))) << fonts.toStdString();
    EXPECT_FALSE(fonts.contains(QStringLiteral("GlyphoraRestricted"))) << fonts.toStdString();
}

TEST_F(SpecimenExportTest, pngIsTheFirstFamilysPageAtTwiceItsSizeOnWhite)
{
    const QList<FontFamily> families = debianFamilies();
    const QString first = path(QStringLiteral("first.png"));
    const QString upper = path(QStringLiteral("all.PNG"));
    const SpecimenExporter::Options options = SpecimenExporter::optionsFor(QString());
    ASSERT_TRUE(SpecimenExporter::exportPNG(families.first(), first, options));
    ASSERT_TRUE(SpecimenExporter::exportTo(families, upper, options));

    QImage image(first, "png");
    ASSERT_EQ(image.size(), QSize(1190, 1684));
    for (const QPoint corner : { QPoint(0, 0), QPoint(1189, 0), QPoint(0, 1683), QPoint(1189, 1683) })
        EXPECT_EQ(image.pixel(corner), qRgb(255, 255, 255)) << corner.x() << "," << corner.y();
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    EXPECT_GT(dark, 1000);
    // The other families are left out.
    EXPECT_EQ(QImage(upper, "png"), image);
}

// A write that fails midway (here, past a file-size limit, as on a full disk) or cannot start leaves the
// file that was there as it was, and reports failure so nothing is shown.
TEST_F(SpecimenExportTest, failedWriteLeavesTheExistingFileUntouched)
{
    const QList<FontFamily> families { debianFamilies().first() };
    const SpecimenExporter::Options options = SpecimenExporter::optionsFor(QString());
    for (const char* name : { "sheet.pdf", "sheet.png" }) {
        SCOPED_TRACE(name);
        const QString target = path(QString::fromLatin1(name));
        {
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("previous sheet");
        }
        {
            FileSizeLimit limit(4096);
            const SpecimenExporter::Written written = SpecimenExporter::exportTo(families, target, options);
            EXPECT_FALSE(written);
            EXPECT_FALSE(written.error.isEmpty()) << "the system's error, for the alert";
        }
        EXPECT_EQ(contents(target), QByteArray("previous sheet"));
        EXPECT_FALSE(
            SpecimenExporter::exportTo(families, path(QStringLiteral("missing/") + QLatin1String(name)), options));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    EXPECT_FALSE(SpecimenExporter::exportPDF({}, path(QStringLiteral("none.pdf")), options));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.pdf"))));
}

// The visible families are exported on a worker thread, with the pages counted as they are drawn, and can
// be stopped between two pages: stopped, nothing is left, neither the sheet nor its temporary, and a sheet
// written before at that path stays as it was.
TEST_F(SpecimenExportTest, aLongExportRunsOffTheMainThreadReportsItsPagesAndStopsLeavingNothing)
{
    const QList<FontFamily> families = debianFamilies();
    const SpecimenExporter::Options options = SpecimenExporter::optionsFor(QString());
    const QString pdf = path(QStringLiteral("visible.pdf"));

    QList<int> pages;
    std::thread worker([&] {
        SpecimenExporter::Progress progress;
        progress.onPage = [&](int done, int total) {
            EXPECT_EQ(total, families.size());
            pages.append(done);
        };
        EXPECT_EQ(
            SpecimenExporter::exportTo(families, pdf, options, progress).outcome, SpecimenExporter::Outcome::written);
    });
    worker.join();
    EXPECT_EQ(pages, (QList<int> { 1, 2, 3, 4, 5 }));
    const QString info = poppler(QStringLiteral("pdfinfo"), { pdf });
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+5\\n")))) << info.toStdString();
    const QByteArray written = contents(pdf);

    for (const int stopAfter : { 0, 2 }) {
        SCOPED_TRACE(stopAfter);
        int drawn = 0;
        SpecimenExporter::Progress progress;
        progress.onPage = [&](int done, int) { drawn = done; };
        progress.cancelled = [&] { return drawn >= stopAfter; };
        EXPECT_EQ(
            SpecimenExporter::exportTo(families, pdf, options, progress).outcome, SpecimenExporter::Outcome::cancelled);
        EXPECT_EQ(drawn, stopAfter);
        EXPECT_EQ(contents(pdf), written);
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("visible.pdf") });
        const QString fresh = path(QStringLiteral("fresh.pdf"));
        EXPECT_EQ(SpecimenExporter::exportTo(families, fresh, options, progress).outcome,
            SpecimenExporter::Outcome::cancelled);
        EXPECT_FALSE(QFile::exists(fresh));
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("visible.pdf") });
    }
}

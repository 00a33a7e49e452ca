// Not part of the suite: renders ten family rows over real Debian fonts to /tmp/rows.png for a look.
// Run with: build/tests/ui_tests --gtest_also_run_disabled_tests --gtest_filter='RowsScreenshot*'
#include "ui/browser/CompareView.h"
#include "ui/browser/FaceRow.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/QueuedSampleLabel.h"
#include "ui/inspector/InspectorTags.h"

#include "RowsFixture.h"

#include "library/ActivationManager.h"

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

using namespace rows_test;

namespace {

// Extracts a record for each face descriptor of each file. Descriptors the indexer rejects are
// skipped, so a file may add zero or several records.
QList<FontRecord> recordsOf(const QStringList& files)
{
    QList<FontRecord> records;
    for (const QString& file : files) {
        for (const FontDescriptor& descriptor : FontSystem::descriptorsOfFile(file)) {
            if (std::optional<FontRecord> record = FontIndexer::extract(descriptor))
                records.append(*record);
        }
    }
    return records;
}

// Returns the full paths of the files in the folder that match any pattern, sorted by name. A
// missing folder gives an empty list.
QStringList filesIn(const QString& folder, const QStringList& patterns)
{
    QStringList files;
    for (const QString& name : QDir(folder).entryList(patterns, QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

// The interface text in a real face: the sandbox's fontconfig only knows the fixtures, whose glyphs
// are boxes.
void useDebianInterfaceFont()
{
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    // If the font cannot be added, the id is -1, applicationFontFamilies returns nothing, and
    // value(0) yields an empty family name.
    const int sans = QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSans-Bold.ttf"));
    QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSansMono.ttf"));
    // Maps the system's general and fixed fonts onto DejaVu faces, so the interface text renders
    // in real glyphs.
    QFont::insertSubstitution(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        QFontDatabase::applicationFontFamilies(sans).value(0));
    QFont::insertSubstitution(
        QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), QStringLiteral("DejaVu Sans Mono"));
}

} // namespace

TEST_F(RowsFixture, DISABLED_RowsScreenshot)
{
    const QString debian = QStringLiteral("/usr/share/fonts");
    // Copies in a watched folder, so that their rows show the activation pill.
    const QString watched = sandbox.path(QStringLiteral("Watched"));
    // The Liberation files are copied in and the folder is added before the records are built, so
    // their faces' paths lie in the watched folder.
    QDir().mkpath(watched);
    for (const QString& file : filesIn(debian + QStringLiteral("/truetype/liberation2"), { "Liberation*.ttf" }))
        QFile::copy(file, watched + QLatin1Char('/') + QFileInfo(file).fileName());
    QCoro::waitFor(state->addWatchedFolder({ watched }));

    QStringList files = filesIn(debian + QStringLiteral("/truetype/dejavu"), { "DejaVuSans*.ttf", "DejaVuSerif.ttf" })
        + filesIn(debian + QStringLiteral("/truetype/crosextra"), { "Carlito*.ttf" })
        + filesIn(
            debian + QStringLiteral("/opentype/urw-base35"), { "NimbusRoman*.otf", "URWGothic*.otf", "Z003*.otf" })
        + filesIn(debian + QStringLiteral("/truetype/freefont"), { "FreeMono*.ttf" }) + filesIn(watched, { "*.ttf" });
    const QList<FontRecord> records = recordsOf(files);
    // Skips the test instead of failing on a machine without these font packages.
    if (records.size() < 10)
        GTEST_SKIP() << "the Debian fonts are not installed";
    install(records);
    QList<FontFamily> families = state->families();
    // mid keeps the first ten families, or fewer if there are less.
    families = families.mid(0, 10);

    // Liberation Sans active, Liberation Mono partly, Liberation Serif inactive.
    QStringList activated;
    // Every Liberation Sans file is activated, but only the Regular of Liberation Mono, which
    // leaves that family partly active.
    for (const FontRecord& face : records) {
        if (face.family == QStringLiteral("Liberation Sans")
            || face.filePath.endsWith(QStringLiteral("/LiberationMono-Regular.ttf")))
            activated.append(face.filePath);
    }
    QCoro::waitFor(state->activation().activate(activated));
    state->setPreviewText(QStringLiteral("Portez ce vieux whisky au juge blond qui fume"));
    state->setPreviewSize(28);
    state->toggleFavorite(QStringLiteral("DejaVu Serif"));

    useDebianInterfaceFont();

    QWidget window;
    window.setGeometry(200, 200, 1000, 1400);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<FontRow*> rows;
    for (const FontFamily& family : std::as_const(families)) {
        auto* row = new FontRow(*state, queue, &window);
        row->setFamily(family);
        layout->addWidget(row);
        rows.append(row);
    }
    layout->addStretch(1);
    window.show();
    // DejaVu Sans is opened and its second sorted face selected, so the picture shows an expanded
    // row with a face selected in it.
    for (FontRow* row : rows) {
        if (row->familyName() == QStringLiteral("DejaVu Sans")) {
            row->activate();
            state->setSelectedFace(row->family()->sortedFaces().at(1).postScriptName);
        }
    }
    // Waits up to ten seconds until every row sample and every open face sample has arrived from
    // the queue.
    const bool ready = QTest::qWaitFor(
        [&] {
            for (FontRow* row : rows) {
                if (!row->sampleLabel()->hasSample())
                    return false;
                for (const FaceRow* face : row->faceRows()) {
                    if (!face->sampleLabel()->hasSample())
                        return false;
                }
            }
            return true;
        },
        10000);
    EXPECT_TRUE(ready) << "some samples never came";
    // Resizes the window to the layout's height hint, so every row fits in the grab.
    window.resize(1000, layout->sizeHint().height());
    QCoreApplication::processEvents();
    window.grab().save(QStringLiteral("/tmp/rows.png"));
}

TEST_F(RowsFixture, DISABLED_CompareAndTagsScreenshot)
{
    const QStringList files = filesIn(QStringLiteral("/usr/share/fonts/truetype/dejavu"), { "DejaVuSerif.ttf" })
        + filesIn(QStringLiteral("/usr/share/fonts/truetype/crosextra"), { "Carlito-Italic.ttf" })
        + filesIn(QStringLiteral("/usr/share/fonts/opentype/urw-base35"), { "URWGothic-Demi.otf" });
    const QList<FontRecord> records = recordsOf(files);
    if (records.size() < 3)
        GTEST_SKIP() << "the Debian fonts are not installed";
    install(records);
    useDebianInterfaceFont();
    // Each face goes into the comparison set, so the compare view shows all three.
    for (const FontRecord& record : records)
        state->toggleComparison(record.postScriptName);
    state->setPreviewText(QStringLiteral("Portez ce vieux whisky au juge blond qui fume"));
    state->setPreviewSize(40);
    state->setTag(QStringLiteral("titrage"), { QStringLiteral("DejaVu Serif") }, true);
    state->setTag(QStringLiteral("été"), { QStringLiteral("DejaVu Serif") }, true);
    // Five tags on Carlito, while the inspector shows DejaVu Serif's two.
    for (const char* tag : { "affiche", "manuscrite", "grotesque", "humaniste", "labeur" })
        state->setTag(QString::fromUtf8(tag), { QStringLiteral("Carlito") }, true);

    QWidget window;
    window.setGeometry(200, 200, 1300, 700);
    auto* layout = new QHBoxLayout(&window);
    // The compare view takes the renderer itself rather than the queue used by the rows.
    auto* compare = new CompareView(*state, renderer, &window);
    layout->addWidget(compare, 1);
    auto* tags = new InspectorTags(*state, QStringLiteral("DejaVu Serif"), &window);
    tags->setFixedWidth(280);
    layout->addWidget(tags, 0, Qt::AlignTop);
    window.show();
    const bool ready = QTest::qWaitFor(
        [&] {
            for (QueuedSampleLabel* label : compare->findChildren<QueuedSampleLabel*>()) {
                if (!label->hasSample())
                    return false;
            }
            return true;
        },
        10000);
    EXPECT_TRUE(ready) << "some samples never came";
    // A short extra wait after the last sample, before the window is grabbed.
    QTest::qWait(100);
    window.grab().save(QStringLiteral("/tmp/compare.png"));
}

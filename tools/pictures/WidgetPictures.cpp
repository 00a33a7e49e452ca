// Draws views over real fonts into a picture for a look, where an assertion cannot say whether they look
// right. Not run by ctest.
//
//   build/tools/pictures/widget_pictures rows|compare|sidebar picture.png
//
// rows: ten family rows over Debian's fonts (the DejaVu, Liberation, Carlito, URW and FreeFont packages);
// compare: the compare view beside a tag editor; sidebar: the sidebar over the tests' fixture library.
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "platform/Localization.h"
#include "ui/browser/FontRow.h"
#include "ui/inspector/InspectorTags.h"
#include "ui/panes/CompareView.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/sidebar/Sidebar.h"

#include "BoundItems.h"
#include "RowsFixture.h"
#include "SidebarFixture.h"

#include "library/ActivationManager.h"

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <cstdio>

using namespace rows_test;

namespace {

// Prints the reason on standard error with the tool's name in front and returns 1, so every
// failing path can end with `return fail(...)` and the process exits with status 1.
int fail(const char* why)
{
    std::fprintf(stderr, "widget_pictures: %s\n", why);
    return 1;
}

// Turns font files into records. A file can yield several descriptors, and a descriptor for which
// `FontIndexer::extract` gives no value is skipped, so the result may be shorter than the list of
// files, or empty.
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

// Lists plain files in `folder` that match any pattern, sorted by name, and returns them as
// `folder/name` paths. A folder that does not exist gives an empty list, and that shows up later
// only as too few records.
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
    // Only the regular face's id is kept; its first family name becomes the substitute for the
    // system's general font, and the fixed font is mapped to DejaVu Sans Mono by name.
    const int sans = QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSans.ttf"));
    QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSans-Bold.ttf"));
    QFontDatabase::addApplicationFont(dejavu + QStringLiteral("DejaVuSansMono.ttf"));
    QFont::insertSubstitution(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        QFontDatabase::applicationFontFamilies(sans).value(0));
    QFont::insertSubstitution(
        QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), QStringLiteral("DejaVu Sans Mono"));
}

// The rows' fixture outside a test run: a state over a sandbox, a renderer and its queue.
struct Rows : RowsFixture {
    using RowsFixture::install;
    using RowsFixture::queue;
    using RowsFixture::renderer;
    using RowsFixture::sandbox;
    using RowsFixture::state;
    // An empty body, so that the fixture can be built and used directly instead of through a test
    // runner.
    void TestBody() override { }
};

// The caller must run `useDebianInterfaceFont()` after the records are installed but before any
// row is built, so that the rows' interface text picks up the substitution.
int drawRows(const QString& path)
{
    Rows fixture;
    auto& sandbox = fixture.sandbox;
    auto& state = fixture.state;
    auto& queue = fixture.queue;
    const auto install = [&](const QList<FontRecord>& records) { fixture.install(records); };

    const QString debian = QStringLiteral("/usr/share/fonts");
    // Copies in a watched folder, so that their rows show the activation pill.
    const QString watched = sandbox.path(QStringLiteral("Watched"));
    QDir().mkpath(watched);
    for (const QString& file : filesIn(debian + QStringLiteral("/truetype/liberation2"), { "Liberation*.ttf" }))
        QFile::copy(file, watched + QLatin1Char('/') + QFileInfo(file).fileName());
    QCoro::waitFor(state->library().addWatchedFolder({ watched }));

    QStringList files = filesIn(debian + QStringLiteral("/truetype/dejavu"), { "DejaVuSans*.ttf", "DejaVuSerif.ttf" })
        + filesIn(debian + QStringLiteral("/truetype/crosextra"), { "Carlito*.ttf" })
        + filesIn(
            debian + QStringLiteral("/opentype/urw-base35"), { "NimbusRoman*.otf", "URWGothic*.otf", "Z003*.otf" })
        + filesIn(debian + QStringLiteral("/truetype/freefont"), { "FreeMono*.ttf" }) + filesIn(watched, { "*.ttf" });
    const QList<FontRecord> records = recordsOf(files);
    // The Debian sets plus the watched copies must give at least ten faces; otherwise the tool
    // stops with status 1 and writes no picture.
    if (records.size() < 10)
        return fail("the Debian fonts are not installed");
    install(records);
    QList<FontFamily> families = state->library().families();
    // Keeps at most the first ten families in the library's order; `mid` gives fewer if fewer
    // exist.
    families = families.mid(0, 10);

    // Liberation Sans active, Liberation Mono partly, Liberation Serif inactive.
    QStringList activated;
    // All Liberation Sans faces are activated but only the regular Liberation Mono file, which
    // gives the three states described above.
    for (const FontRecord& face : records) {
        if (face.family == QStringLiteral("Liberation Sans")
            || face.filePath.endsWith(QStringLiteral("/LiberationMono-Regular.ttf")))
            activated.append(face.filePath);
    }
    QCoro::waitFor(state->activation().activate(activated));
    state->browsing().setPreviewText(QStringLiteral("Portez ce vieux whisky au juge blond qui fume"));
    state->browsing().setPreviewSize(28);
    // Marks one family as a favourite so that this state appears in the picture too.
    state->userLists().toggleFavorite(QStringLiteral("DejaVu Serif"));

    useDebianInterfaceFont();

    QWidget window;
    window.setGeometry(200, 200, 1000, 1400);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QList<FontRow*> rows;
    BoundItems items(*state);
    for (const FontFamily& family : std::as_const(families)) {
        FontRow* row = items.row(queue, &window);
        items.bind(*row, family);
        layout->addWidget(row);
        rows.append(row);
    }
    layout->addStretch(1);
    window.show();
    // The DejaVu Sans row is activated and its second face in sorted order is selected. `at(1)`
    // needs that family to have at least two faces.
    for (FontRow* row : rows) {
        if (row->familyName() == QStringLiteral("DejaVu Sans")) {
            row->activate();
            state->browsing().setSelectedFace(row->family()->sortedFaces().at(1).postScriptName);
        }
    }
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
    if (!ready)
        return fail("some samples never came");
    // Shrinks the window to the layout's preferred height, which drops the empty space left by the
    // stretch, and processes events so the new size is laid out before the grab.
    window.resize(1000, layout->sizeHint().height());
    QCoreApplication::processEvents();
    // The image format follows the file's suffix. The result is status 0 on success, or 1 if the
    // file could not be saved.
    return window.grab().save(path) ? 0 : fail("the picture could not be written");
}

int drawCompare(const QString& path)
{
    Rows fixture;
    auto& state = fixture.state;
    auto& renderer = fixture.renderer;
    const auto install = [&](const QList<FontRecord>& records) { fixture.install(records); };

    const QStringList files = filesIn(QStringLiteral("/usr/share/fonts/truetype/dejavu"), { "DejaVuSerif.ttf" })
        + filesIn(QStringLiteral("/usr/share/fonts/truetype/crosextra"), { "Carlito-Italic.ttf" })
        + filesIn(QStringLiteral("/usr/share/fonts/opentype/urw-base35"), { "URWGothic-Demi.otf" });
    const QList<FontRecord> records = recordsOf(files);
    // All three named files must yield a record, one each for the three columns of the comparison.
    if (records.size() < 3)
        return fail("the Debian fonts are not installed");
    install(records);
    useDebianInterfaceFont();
    for (const FontRecord& record : records)
        state->browsing().toggleComparison(record.postScriptName);
    state->browsing().setPreviewText(QStringLiteral("Portez ce vieux whisky au juge blond qui fume"));
    state->browsing().setPreviewSize(40);
    // DejaVu Serif gets two tags and Carlito five; the tag editor beside the comparison is bound
    // to DejaVu Serif only.
    state->userLists().setTag(QStringLiteral("titrage"), { QStringLiteral("DejaVu Serif") }, true);
    state->userLists().setTag(QStringLiteral("été"), { QStringLiteral("DejaVu Serif") }, true);
    for (const char* tag : { "affiche", "manuscrite", "grotesque", "humaniste", "labeur" })
        state->userLists().setTag(QString::fromUtf8(tag), { QStringLiteral("Carlito") }, true);

    QWidget window;
    window.setGeometry(200, 200, 1300, 700);
    auto* layout = new QHBoxLayout(&window);
    auto* compare = new CompareView(state->browsing(), state->library(), renderer, &window);
    layout->addWidget(compare, 1);
    auto* tags = new InspectorTags(state->userLists(), QStringLiteral("DejaVu Serif"), &window);
    tags->setFixedWidth(280);
    layout->addWidget(tags, 0, Qt::AlignTop);
    window.show();
    const bool ready = QTest::qWaitFor(
        [&] {
            // Readiness is decided by every queued sample label found under the compare view,
            // whatever column it sits in.
            for (QueuedSampleLabel* label : compare->findChildren<QueuedSampleLabel*>()) {
                if (!label->hasSample())
                    return false;
            }
            return true;
        },
        10000);
    if (!ready)
        return fail("some samples never came");
    // Waits another 100 ms for pending events after the samples arrive, before the window is
    // grabbed.
    QTest::qWait(100);
    return window.grab().save(path) ? 0 : fail("the picture could not be written");
}

int drawSidebar(const QString& path)
{
    // Uses the sidebar tests' populated library in place of Debian fonts, so this mode never
    // checks for installed files.
    const std::unique_ptr<sidebar_test::SidebarLibrary> library = sidebar_test::SidebarLibrary::populated();
    Sidebar sidebar(SidebarParts::of(*library->state));
    sidebar.resize(232, 860);
    sidebar.show();
    // The sandbox's fonts are fixtures with a handful of glyphs; the picture wants readable text.
    for (const char* file : { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf" })
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/") + QLatin1String(file));
    // Sets DejaVu Sans as the application font for the whole app, which also reaches the sidebar
    // already on screen.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    // Selects the `client` tag so the picture shows a selected entry, then processes events before
    // the grab.
    library->state->browsing().setSidebarSelection(SidebarSelection::tag(QStringLiteral("client")));
    QApplication::processEvents();
    return sidebar.grab().save(path) ? 0 : fail("the picture could not be written");
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before `QApplication` is built, because Qt reads the platform when it starts;
    // this lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Inside a sandbox before Qt reads the environment, as the tests: the user's files stay untouched.
    Sandbox processSandbox;
    QApplication app(argc, argv);
    Localization::installTranslator(app, Localization::Language::French);
    const QStringList arguments = app.arguments();
    // Expects exactly the program name, a mode and an output path; anything else prints the usage
    // and exits with status 1.
    if (arguments.size() != 3)
        return fail("usage: widget_pictures rows|compare|sidebar picture.png");
    // The output path is made absolute against the current folder once, before any mode runs.
    const QString path = QFileInfo(arguments.at(2)).absoluteFilePath();
    if (arguments.at(1) == QLatin1String("rows"))
        return drawRows(path);
    if (arguments.at(1) == QLatin1String("compare"))
        return drawCompare(path);
    if (arguments.at(1) == QLatin1String("sidebar"))
        return drawSidebar(path);
    // A mode that is none of the three names gets the same usage message as a wrong argument
    // count.
    return fail("usage: widget_pictures rows|compare|sidebar picture.png");
}

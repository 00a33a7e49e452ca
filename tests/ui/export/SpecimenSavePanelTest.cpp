#include "ui/export/SpecimenSavePanel.h"
#include "app/Browsing.h"
#include "ui/export/SpecimenExportWindow.h"

#include "../../app/LibraryTestSupport.h"

#include "core/FontIndexer.h"
#include "platform/FontSystem.h"
#include "platform/SystemColorScheme.h"
#include "render/FaceRenderer.h"
#include "ui/shell/MainWindow.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPromise>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {

FontRecord fixtureRecord(const QString& file)
{
    const QList<FontDescriptor> descriptors = FontSystem::descriptorsOfFile(Sandbox::fixture(file));
    return descriptors.isEmpty() ? FontRecord {} : FontIndexer::extract(descriptors.first()).value_or(FontRecord {});
}

QByteArray head(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

QCoro::Task<bool> answered(bool shown)
{
    co_return shown;
}

QCoro::Task<bool> answeredLater(QFuture<bool> answer)
{
    co_return co_await answer;
}

class SpecimenSavePanelTest : public library_test::StateFixture, public ::testing::Test {
protected:
    SpecimenSavePanelTest()
    {
        QDir().mkpath(documents());
        fixtureFamily = { QStringLiteral("Glyphora Fixture"),
            { fixtureRecord(QStringLiteral("plain-regular.ttf")), fixtureRecord(QStringLiteral("plain-bold.ttf")) } };
        multiFamily = { QStringLiteral("Glyphora Multi"), { fixtureRecord(QStringLiteral("french-cyrillic.ttf")) } };
    }

    QString documents() const { return sandbox.home() + QStringLiteral("/Documents"); }

    // Hooks that pick `chosen` (relative to the Documents folder; nothing cancels) and note what happens.
    SpecimenSavePanel::Hooks hooks(std::optional<QString> chosen)
    {
        SpecimenSavePanel::Hooks result;
        result.choose = [this, chosen](QFileDialog& dialog) -> std::optional<QString> {
            ++panelsShown;
            proposal = QFileInfo(dialog.selectedFiles().value(0)).fileName();
            if (!chosen)
                return std::nullopt;
            return documents() + QLatin1Char('/') + *chosen;
        };
        result.reveal = [this](const QString& path) {
            revealed.append(path);
            return fileManager();
        };
        result.alert = [this](QWidget*, const QString& text) { alerts.append(text); };
        result.notify = [this](const QString& text, bool isError) { notices.append({ text, isError }); };
        return result;
    }

    FontFamily fixtureFamily;
    FontFamily multiFamily;
    int panelsShown = 0;
    QString proposal;
    QStringList revealed;
    // How the file manager answers a reveal; at once and showing the file unless a test says otherwise.
    std::function<QCoro::Task<bool>()> fileManager = [] { return answered(true); };
    QStringList alerts;
    QList<std::pair<QString, bool>> notices;
};

// Runs the command; answers the file name the panel it opened proposed (the panel is then cancelled), or
// nothing when no panel opened.
std::optional<QString> panelOpenedBy(QAction* action)
{
    std::optional<QString> proposed;
    QTimer::singleShot(0, [&proposed] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        }
    });
    action->trigger();
    QApplication::processEvents();
    return proposed;
}

} // namespace

TEST_F(SpecimenSavePanelTest, panelOffersPdfThenPngAndProposesANameInTheDocumentsFolder)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    SpecimenSavePanel::configure(dialog, { fixtureFamily });

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enregistrer la planche de spécimen"));
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.nameFilters(), (QStringList { "Document PDF (*.pdf)", "Image PNG (*.png)" }));
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(documents()).canonicalPath());
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Glyphora Fixture — spécimen.pdf"));

    // Choosing the PNG filter changes the proposal's extension, and the suffix a typed name without one
    // takes.
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("pdf"));
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(name->text(), QStringLiteral("Glyphora Fixture — spécimen.png"));
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("png"));
    QTest::keyClick(types, Qt::Key_Up);
    EXPECT_EQ(dialog.defaultSuffix(), QStringLiteral("pdf"));

    // A family name holding a dot still ends in the filter's extension.
    QFileDialog dotted;
    dotted.setOption(QFileDialog::DontUseNativeDialog);
    FontFamily version = multiFamily;
    version.name = QStringLiteral("Multi 2.0");
    SpecimenSavePanel::configure(dotted, { version });
    EXPECT_EQ(QFileInfo(dotted.selectedFiles().value(0)).fileName(), QStringLiteral("Multi 2.0 — spécimen.pdf"));
}

TEST_F(SpecimenSavePanelTest, writesWhatTheChosenNameAsksForAndRevealsOnlyAWrittenFile)
{
    struct Case {
        const char* name;
        std::optional<QString> chosen;
        QByteArray signature; // empty: nothing written
    };
    const Case cases[] = {
        { "cancelled", std::nullopt, {} },
        { "pdf", QStringLiteral("sheet.pdf"), "%PDF" },
        { "no extension", QStringLiteral("sheet"), "%PDF" },
        { "png in capitals", QStringLiteral("sheet.PNG"), "\x89PNG" },
        { "a folder that does not exist", QStringLiteral("missing/sheet.pdf"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revealed.clear();
        alerts.clear();
        SpecimenSavePanel::present(nullptr, { fixtureFamily, multiFamily }, QStringLiteral("Probe"), hooks(c.chosen));
        EXPECT_EQ(proposal, QStringLiteral("Spécimen — 2 familles.pdf"));
        if (c.signature.isEmpty()) {
            EXPECT_TRUE(revealed.isEmpty());
            if (c.chosen) {
                EXPECT_FALSE(QFile::exists(documents() + QLatin1Char('/') + *c.chosen));
            }
        } else {
            EXPECT_TRUE(alerts.isEmpty());
            const QString path = documents() + QLatin1Char('/') + *c.chosen;
            EXPECT_EQ(head(path, 4), c.signature);
            EXPECT_EQ(revealed, QStringList { path });
        }
    }
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    // No family: no panel at all.
    panelsShown = 0;
    SpecimenSavePanel::present(nullptr, {}, QString(), hooks(QStringLiteral("none.pdf")));
    EXPECT_EQ(panelsShown, 0);
    EXPECT_FALSE(QFile::exists(documents() + QStringLiteral("/none.pdf")));
}

// A failed export closed the panel exactly as a saved one did: the user believed the sheet was saved.
TEST_F(SpecimenSavePanelTest, aSheetThatCannotBeWrittenIsSaidNamingTheFileAndTheSystemsError)
{
    const QString folder = documents() + QStringLiteral("/read-only");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* name;
        QString chosen;
    };
    const Case cases[] = {
        { "a folder that does not exist", QStringLiteral("missing/sheet.pdf") },
        { "a PNG into a folder that does not exist", QStringLiteral("missing/sheet.png") },
        // A folder in the file's place: the final rename fails, whoever runs the test.
        { "a folder where the file should go", QStringLiteral("taken.pdf") },
    };
    ASSERT_TRUE(QDir().mkpath(documents() + QStringLiteral("/taken.pdf/inside")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        revealed.clear();
        alerts.clear();
        SpecimenSavePanel::present(nullptr, { fixtureFamily }, QStringLiteral("Probe"), hooks(c.chosen));
        EXPECT_TRUE(revealed.isEmpty());
        ASSERT_EQ(alerts.size(), 1);
        const QString prefix = QStringLiteral("La planche de spécimen n'a pas pu être enregistrée dans « ~/Documents/")
            + c.chosen + QStringLiteral(" » : ");
        EXPECT_TRUE(alerts.first().startsWith(prefix)) << alerts.first().toStdString();
        EXPECT_GT(alerts.first().size(), prefix.size()) << "the system's error follows";
    }
    EXPECT_EQ(SpecimenSavePanel::failureText(QStringLiteral("/tmp/a.pdf"), QStringLiteral("No space left on device")),
        QStringLiteral("La planche de spécimen n'a pas pu être enregistrée dans « /tmp/a.pdf » : No space left on "
                       "device"));
}

// A single sheet ended without a word: the panel closed, and only a file manager that answered the
// reveal showed that anything had been written. It now says where the sheet went, from the home folder as
// every other message, or that no file manager could show it; a sheet not written is said by its alert
// alone.
TEST_F(SpecimenSavePanelTest, aSingleSheetWrittenSaysWhereItWentAndWhetherItWasShown)
{
    using Told = QList<std::pair<QString, bool>>;
    const QString saved = QStringLiteral("Planche de spécimen enregistrée : ~/Documents/");
    const struct {
        const char* name;
        QString chosen;
        bool shown;
        Told told;
    } cases[] = {
        { "a PDF", QStringLiteral("single.pdf"), true, { { saved + QStringLiteral("single.pdf"), false } } },
        { "a PNG", QStringLiteral("single.png"), true, { { saved + QStringLiteral("single.png"), false } } },
        { "no file manager", QStringLiteral("unshown.pdf"), false,
            { { saved + QStringLiteral("unshown.pdf (aucun gestionnaire de fichiers n'a pu l'afficher)"), true } } },
        { "a folder that does not exist", QStringLiteral("missing/single.pdf"), true, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        alerts.clear();
        fileManager = [shown = c.shown] { return answered(shown); };
        SpecimenSavePanel::present(nullptr, { fixtureFamily }, QStringLiteral("Probe"), hooks(c.chosen));
        EXPECT_EQ(notices, c.told);
        EXPECT_EQ(alerts.size(), c.told.isEmpty() ? 1 : 0);
    }
}

// The place was said once, before a file manager slow to start had put its window over ours, and was gone
// by the time the user came back. It is said at once, and again from the file manager's answer, or
// replaced by the failure to show it.
TEST_F(SpecimenSavePanelTest, aSlowFileManagerHasThePlaceSaidAtOnceAndAgainFromItsAnswer)
{
    const std::pair<QString, bool> saved { QStringLiteral("Planche de spécimen enregistrée : ~/Documents/slow.pdf"),
        false };
    const struct {
        const char* name;
        bool shown;
        std::pair<QString, bool> then;
    } cases[] = {
        { "shown", true, saved },
        { "not shown", false,
            { saved.first + QStringLiteral(" (aucun gestionnaire de fichiers n'a pu l'afficher)"), true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        QPromise<bool> answer;
        answer.start();
        fileManager = [future = answer.future()] { return answeredLater(future); };
        SpecimenSavePanel::present(
            nullptr, { fixtureFamily }, QStringLiteral("Probe"), hooks(QStringLiteral("slow.pdf")));
        EXPECT_EQ(notices, QList { saved });

        answer.addResult(c.shown);
        answer.finish();
        ASSERT_TRUE(QTest::qWaitFor([&] { return notices.size() == 2; }, kEventuallyMs));
        EXPECT_EQ(notices.last(), c.then);
    }
}

TEST_F(SpecimenSavePanelTest, fileMenuExportsTheSelectedAndTheVisibleFamilies)
{
    std::unique_ptr<AppState> state = make(sandbox.path(QStringLiteral("index.sqlite")));
    SystemColorScheme scheme;
    FaceRenderer renderer;
    MainWindow window(*state, settings, scheme, renderer);
    const QList<QAction*> items = window.fileMenu()->actions();
    auto item = [&](const char* name) {
        auto it = std::find_if(
            items.begin(), items.end(), [&](QAction* action) { return action->objectName() == QLatin1String(name); });
        return it == items.end() ? nullptr : *it;
    };
    QAction* selected = item("ExportSpecimenAction");
    QAction* visible = item("ExportVisibleAction");
    ASSERT_TRUE(selected && visible);
    EXPECT_EQ(selected->text(), QStringLiteral("Exporter une planche de spécimen…"));
    EXPECT_EQ(selected->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    EXPECT_EQ(visible->text(), QStringLiteral("Exporter toutes les polices visibles…"));
    EXPECT_EQ(visible->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    EXPECT_LT(items.indexOf(visible), items.size() - 1);

    // Nothing selected, nothing shown.
    EXPECT_FALSE(selected->isEnabled());
    EXPECT_TRUE(visible->isEnabled());
    EXPECT_EQ(panelOpenedBy(visible), std::nullopt);

    AppStateLibraryTestAccess::install(*state, fixtureFamily.faces + multiFamily.faces);
    state->browsing().setSelectedFamily(QStringLiteral("Glyphora Multi"));
    EXPECT_TRUE(selected->isEnabled());
    EXPECT_EQ(panelOpenedBy(selected), QStringLiteral("Glyphora Multi — spécimen.pdf"));
    EXPECT_EQ(panelOpenedBy(visible), QStringLiteral("Spécimen — 2 familles.pdf"));

    // A selection the library does not hold keeps the item enabled, and shows nothing.
    state->browsing().setSelectedFamily(QStringLiteral("Gone"));
    EXPECT_TRUE(selected->isEnabled());
    EXPECT_EQ(panelOpenedBy(selected), std::nullopt);
    state->browsing().setSelectedFamily(std::nullopt);
    EXPECT_FALSE(selected->isEnabled());
}

// "Exporter toutes les polices visibles…" wrote on the main thread: the save dialog stood frozen for
// seconds with no progress, and nothing confirmed the save when no file manager answered. The sheet is
// written on a worker thread behind a window that counts the pages and offers "Annuler"; the end is told
// in a notice.
TEST_F(SpecimenSavePanelTest, manyFamiliesAreWrittenBehindAProgressWindowAndTheNoticeSaysWhere)
{
    SpecimenSavePanel::Hooks chosen = hooks(QStringLiteral("visible.pdf"));
    const QList<FontFamily> families { fixtureFamily, multiFamily, fixtureFamily };

    QPointer<SpecimenExportWindow> window
        = SpecimenSavePanel::presentWithProgress(nullptr, families, QStringLiteral("Probe"), chosen);
    ASSERT_TRUE(window);
    // Back at once, the window on screen while the worker writes.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->total(), 3);
    EXPECT_EQ(window->messageLabel()->text(), QStringLiteral("Exportation de 3 familles vers « visible.pdf »…"));
    EXPECT_EQ(window->cancelButton()->text(), QStringLiteral("Annuler"));
    std::optional<SpecimenExporter::Outcome> outcome;
    int pagesShown = 0;
    QObject::connect(window, &SpecimenExportWindow::finished, [&](SpecimenExporter::Outcome end, const QString&) {
        outcome = end;
        pagesShown = window->progressBar()->value();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kEventuallyMs));
    EXPECT_EQ(*outcome, SpecimenExporter::Outcome::written);
    EXPECT_EQ(pagesShown, 3);

    const QString path = documents() + QStringLiteral("/visible.pdf");
    EXPECT_EQ(head(path, 4), QByteArray("%PDF"));
    EXPECT_EQ(revealed, QStringList { path });
    ASSERT_FALSE(notices.isEmpty());
    EXPECT_EQ(notices.first().first, QStringLiteral("Planche de spécimen enregistrée : ~/Documents/visible.pdf"));
    EXPECT_FALSE(notices.first().second);
    EXPECT_EQ(notices.last(), notices.first());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window; }, kEventuallyMs)); // closed and deleted

    // The panel cancelled: no window, nothing written.
    EXPECT_EQ(SpecimenSavePanel::presentWithProgress(nullptr, families, QString(), hooks(std::nullopt)), nullptr);
}

TEST_F(SpecimenSavePanelTest, aCancelledExportLeavesNeitherTheSheetNorATemporary)
{
    SpecimenSavePanel::Hooks chosen = hooks(QStringLiteral("long.pdf"));
    const QList<FontFamily> families(400, fixtureFamily);

    QPointer<SpecimenExportWindow> window
        = SpecimenSavePanel::presentWithProgress(nullptr, families, QString(), chosen);
    ASSERT_TRUE(window);
    std::optional<SpecimenExporter::Outcome> outcome;
    int pagesDone = 0;
    QObject::connect(window, &SpecimenExportWindow::finished, [&](SpecimenExporter::Outcome end, const QString&) {
        outcome = end;
        pagesDone = window->pagesDone();
    });
    // The window keeps being served while the pages are written: its progress moves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->progressBar()->value() >= 1; }, kEventuallyMs));
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window->cancelButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kEventuallyMs));
    EXPECT_EQ(*outcome, SpecimenExporter::Outcome::cancelled);
    EXPECT_LT(pagesDone, 400);

    EXPECT_TRUE(QDir(documents()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(revealed.isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

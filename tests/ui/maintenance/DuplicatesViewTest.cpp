/*
 * Drives the duplicates pane through a model whose scan function is scripted: it counts each scan,
 * reports one stage text, can block on a shared future until the test opens the gate, and returns
 * a fixed report of two problem groups, 61 identical groups and 31 unreadable files. Tests open
 * the view from the fixture or a browser, start a scan by button or through the model, wait until
 * the model stops scanning, then find widgets by object name to check the intro layout, the
 * summary cells, the severity order of sections, the capped lists, the opening of group rows, the
 * reveal callback and text readability in both colour schemes.
 */
#include "ui/maintenance/DuplicatesView.h"

#include "render/FaceRenderer.h"
#include "ui/browser/BrowserView.h"
#include "ui/panes/Panes.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/HoverAnchor.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/ProminentButton.h"

#include "ui/shell/AppAppearance.h"

#include "../shell/ShellFixture.h"
#include "../widgets/ReadableText.h"
#include "Eventually.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <future>

using DuplicateScanner::FileEntry;
using DuplicateScanner::Group;
using DuplicateScanner::Report;
using GroupKind = DuplicateScanner::Group::Kind;

namespace {

// Every entry shares one PostScript name, family and style, so groups differ only by kind, key,
// paths, sizes and versions; a null version lets a file row show no version label.
FileEntry entry(const QString& path, qint64 size, std::optional<QString> version)
{
    return { path, size, { QStringLiteral("GlyphoraFixture-Regular") }, QStringLiteral("Glyphora Fixture"),
        QStringLiteral("Regular"), std::move(version) };
}

// Each group gets a fresh UUID, so no two groups in a report share an identity even when their
// keys match.
Group group(GroupKind kind, const QString& key, QList<FileEntry> entries)
{
    return { QUuid::createUuid(), kind, key, std::move(entries) };
}

// One group of each kind (the conflict's second file without a version), 61 more identical groups of
// nothing to reclaim, and 31 unreadable files.
Report fullReport()
{
    Report report;
    report.groups.append(group(GroupKind::psNameConflict, QStringLiteral("GlyphoraFixture-Regular"),
        { entry(QStringLiteral("/fonts/Plain.ttf"), 5000, QStringLiteral("Version 1.000")),
            entry(QStringLiteral("/library/Plain 2.ttf"), 6000, std::nullopt) }));
    report.groups.append(group(GroupKind::versionDrift, QStringLiteral("Glyphora Fixture Regular"),
        { entry(QStringLiteral("/fonts/A.ttf"), 10, QStringLiteral("Version 1.000")),
            entry(QStringLiteral("/fonts/B.ttf"), 10, QStringLiteral("Version 2.000")) }));
    // Zero-padded keys twelve digits wide: i = 7 gives "000000000007". All entries are zero bytes,
    // so these groups free no space.
    for (int i = 0; i < 61; ++i) {
        report.groups.append(group(GroupKind::identical, QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')),
            { entry(QStringLiteral("/a/%1.ttf").arg(i), 0, {}), entry(QStringLiteral("/b/%1.ttf").arg(i), 0, {}) }));
    }
    for (int i = 0; i < 31; ++i)
        report.broken.append(QStringLiteral("/fonts/Broken %1.ttf").arg(i));
    // Two files per group plus the unreadable ones: 2 × 63 + 31 = 157.
    report.scannedFiles = 2 * int(report.groups.size()) + 31;
    return report;
}

class DuplicatesViewTest : public ShellFixture {
protected:
    std::unique_ptr<DuplicatesView> open()
    {
        auto model
            = std::make_unique<DuplicatesPaneModel>([this](const DuplicateScanner::ProgressCallback& onProgress) {
                  ++scans;
                  onProgress(QStringLiteral("Lecture 0 / 1"));
                  if (hold)
                      released.wait();
                  return fullReport();
              });
        auto view = std::make_unique<DuplicatesView>(
            renderer, nullptr, std::move(model), [this](const QString& path) { revealed.append(path); });
        view->resize(900, 700);
        view->show();
        return view;
    }

    static bool finishes(const DuplicatesView& view)
    {
        // True once the model leaves its scanning state within kEventuallyMs, false if it is still
        // scanning then.
        return QTest::qWaitFor([&view] { return !view.model().scanning(); }, kEventuallyMs);
    }

    static QList<QWidget*> named(const QWidget* root, const char* name)
    {
        // Searches all descendants of root by object name, as the view names its cells, sections
        // and rows.
        return root->findChildren<QWidget*>(QLatin1String(name));
    }

    FaceRenderer renderer;
    std::atomic<int> scans = 0;
    // Read by the scan function; only the stages test sets it, before opening the view.
    bool hold = false;
    std::promise<void> gate;
    // Built from gate, which is declared first and so already exists here; set_value on gate
    // releases every wait on this future, and a promise can be set only once per fixture.
    std::shared_future<void> released = gate.get_future().share();
    QStringList revealed;
};

TEST_F(DuplicatesViewTest, theBrowserShowsThePaneForTheDuplicatesItemWithItsIntro)
{
    // The browser is built from the shell fixture's state, as the application builds it, and the
    // pane is then found in the duplicates slot.
    BrowserView browser(BrowserParts::of(*state), renderer);
    browser.addPane(DuplicatesView::pane([this](const QString& path) { revealed.append(path); }, renderer));
    auto* pane = browser.panes().slot(SidebarSelection::Kind::duplicates)->findChild<DuplicatesView*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->intro()->title(), QStringLiteral("Ménage de la bibliothèque"));
    EXPECT_TRUE(pane->intro()->description().contains(QStringLiteral("Le système masque ces doublons")));
    // Nothing is scanned until asked: no report and no scan in progress on opening.
    EXPECT_FALSE(pane->model().report());
    EXPECT_FALSE(pane->model().scanning());
}

TEST_F(DuplicatesViewTest, theIntroShowsItsWholeDescriptionCentred)
{
    const std::unique_ptr<DuplicatesView> view = open();
    QApplication::processEvents();
    QLabel* description = nullptr;
    for (QLabel* label : view->intro()->findChildren<QLabel*>()) {
        // The description label is found by its text, since it is matched against what the intro
        // says it shows.
        if (label->text() == view->intro()->description())
            description = label;
    }
    ASSERT_NE(description, nullptr);
    // At least as tall as its text wrapped at its own width, so no line is cut, and that text
    // takes more than three lines.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    EXPECT_GT(description->heightForWidth(description->width()), 3 * description->fontMetrics().height());
    const int centre = description->mapTo(view.get(), description->rect().center()).x();
    // Its centre lies within 2 px of the view's horizontal centre.
    EXPECT_NEAR(centre, view->width() / 2, 2);
}

// "Lancer l'analyse" stood some 300 px below the description (below the fold of a 1000 px screen): the
// description's height had been measured before the pane had its width. The pane is made here as the
// browser makes it, inside a window already on screen.
TEST_F(DuplicatesViewTest, theStartButtonSitsRightUnderTheDescriptionInAWindowAlreadyShown)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(700, 900);
    window.show();
    QApplication::processEvents();
    // Created with a parent window that is already on screen, and given a short wait so the layout
    // has run before measuring.
    auto* view = new DuplicatesView(renderer, &window);
    layout->addWidget(view);
    view->show();
    QTest::qWait(50);

    QLabel* description = nullptr;
    for (QLabel* label : view->intro()->findChildren<QLabel*>()) {
        if (label->text() == view->intro()->description())
            description = label;
    }
    auto* start = view->findChild<QAbstractButton*>(QStringLiteral("startButton"));
    ASSERT_TRUE(description && start);
    // As tall as its text wrapped at its width, measured apart from the label.
    const QRect text = description->fontMetrics().boundingRect(
        QRect(0, 0, description->width(), 100000), Qt::TextWordWrap | Qt::AlignHCenter, description->text());
    EXPECT_NEAR(description->height(), text.height(), 4);
    const int gap = start->mapTo(view, QPoint()).y() - description->mapTo(view, QPoint(0, description->height())).y();
    // The button follows the description with only the intro's own spacing between them.
    EXPECT_EQ(gap, ContentUnavailableView::kSpacing);
}

TEST_F(DuplicatesViewTest, startingShowsTheStagesThenTheSummarySectionsAndUnreadableFiles)
{
    hold = true;
    const std::unique_ptr<DuplicatesView> view = open();
    EXPECT_TRUE(view->intro()->isVisible());
    // Opening the view starts no scan; only the button does.
    EXPECT_EQ(scans, 0);
    auto* start = view->intro()->findChild<QPushButton*>(QStringLiteral("startButton"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("Lancer l'analyse"));
    EXPECT_TRUE(qobject_cast<ProminentButton*>(start));
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_TRUE(view->scanningView()->isVisible());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->stageLabel()->text() == QStringLiteral("Lecture 0 / 1"); }, kEventuallyMs));
    // Opens the gate, letting the held scan return its report.
    gate.set_value();
    ASSERT_TRUE(finishes(*view));
    ASSERT_TRUE(view->resultsView()->isVisible());
    const QWidget* results = view->resultsView()->widget();

    // Cells in kind order, only the conflicts' count in orange.
    QStringList counts;
    QList<bool> flagged;
    for (QWidget* cell : named(results, "summaryCell")) {
        auto* count = cell->findChild<QLabel*>(QStringLiteral("count"));
        counts.append(count->text());
        flagged.append(count->property("flagged").toBool());
    }
    // Counts 1, 61, 1 with only the first flagged: the conflict cell alone is marked.
    EXPECT_EQ(counts, QStringList({ "1", "61", "1" }));
    EXPECT_EQ(flagged, QList<bool>({ true, false, false }));
    EXPECT_NE(
        results->findChild<QWidget*>(QStringLiteral("summary"))->findChild<QWidget*>(QStringLiteral("reclaimable")),
        nullptr);
    // Sections by severity; 60 identical groups listed, one line for the 61st.
    QList<int> kinds;
    for (QWidget* section : named(results, "section"))
        kinds.append(section->property("kind").toInt());
    // Sorted by severity, the identical groups come third, which is why the section at index 2 is
    // taken as the identical one below.
    EXPECT_EQ(kinds, QList<int>({ 0, 2, 1 }));
    QWidget* identical = named(results, "section").at(2);
    // Sixty rows of the 61 groups, the 61st told by a single line.
    EXPECT_EQ(named(identical, "groupRow").size(), 60);
    EXPECT_EQ(identical->findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("61"));
    EXPECT_EQ(identical->findChild<QLabel*>(QStringLiteral("more"))->text(), QStringLiteral("… et 1 autre cas"));
    // 30 of the 31 unreadable paths, the header giving 31.
    QWidget* broken = results->findChild<QWidget*>(QStringLiteral("brokenSection"));
    ASSERT_NE(broken, nullptr);
    // The unreadable list is capped the same way: 30 paths shown while the header counts all 31.
    EXPECT_EQ(named(broken, "path").size(), 30);
    EXPECT_EQ(broken->findChild<QLabel*>(QStringLiteral("total"))->text(), QStringLiteral("31"));
}

TEST_F(DuplicatesViewTest, aRowOpensOnItsFilesWhichRevealInTheFileManagerAndEveryRowIsClosedAfterARescan)
{
    const std::unique_ptr<DuplicatesView> view = open();
    // Started through the model rather than the button; rows start closed.
    view->model().runScan();
    ASSERT_TRUE(finishes(*view));
    // The conflict group comes first by severity; its two files are counted before it opens.
    QWidget* conflict = named(view->resultsView()->widget(), "groupRow").first();
    EXPECT_EQ(conflict->findChild<QLabel*>(QStringLiteral("fileCount"))->text(), QStringLiteral("2 fichiers"));
    EXPECT_TRUE(named(conflict, "fileRow").isEmpty());

    QTest::mouseClick(conflict->findChild<QAbstractButton*>(QStringLiteral("groupToggle")), Qt::LeftButton);
    const QList<QWidget*> files = named(conflict, "fileRow");
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0]->property("path").toString(), QStringLiteral("/fonts/Plain.ttf"));
    EXPECT_EQ(files[0]->findChild<QLabel*>(QStringLiteral("version"))->text(), QStringLiteral("Version 1.000"));
    // The second conflict file has no version, so its row shows no version label at all.
    EXPECT_EQ(files[1]->findChild<QLabel*>(QStringLiteral("version")), nullptr);
    EXPECT_EQ(conflict->findChild<QLabel*>(QStringLiteral("note"))->text(),
        QStringLiteral("Glyphora ne supprime jamais de fichier. Ouvrez-les dans le gestionnaire de fichiers pour "
                       "décider."));
    auto* reveal = files[1]->findChild<QToolButton*>(QStringLiteral("revealButton"));
    // The reveal button carries hover help; clicking it hands the row's path to the callback.
    ASSERT_NE(HoverHelp::anchorOf(reveal), nullptr);
    QTest::mouseClick(reveal, Qt::LeftButton);
    EXPECT_EQ(revealed, QStringList({ "/library/Plain 2.ttf" }));

    // A second row opens beside the first; pressing the first again closes it alone.
    QWidget* drift = named(view->resultsView()->widget(), "groupRow").at(1);
    QTest::mouseClick(drift->findChild<QAbstractButton*>(QStringLiteral("groupToggle")), Qt::LeftButton);
    EXPECT_EQ(named(drift, "fileRow").size(), 2);
    // Each row opens and closes on its own toggle, independently of the others.
    QTest::mouseClick(conflict->findChild<QAbstractButton*>(QStringLiteral("groupToggle")), Qt::LeftButton);
    EXPECT_TRUE(named(conflict, "fileRow").isEmpty());
    EXPECT_EQ(named(drift, "fileRow").size(), 2);

    QTest::mouseClick(
        view->resultsView()->widget()->findChild<QPushButton*>(QStringLiteral("rescanButton")), Qt::LeftButton);
    ASSERT_TRUE(finishes(*view));
    EXPECT_EQ(scans, 2);
    // A rescan builds the rows anew, so none is left open.
    EXPECT_TRUE(named(view->resultsView()->widget(), "fileRow").isEmpty());
}

} // namespace

// The files' paths and versions, the sizes and "Glyphora ne supprime jamais de fichier…" were drawn at 26 %
// of the text colour: 1.8:1 on the light background.
TEST_F(DuplicatesViewTest, everyTextOfAnOpenGroupReadsInBothSchemes)
{
    // The application palette is changed for each scheme and put back after the loop.
    const QPalette saved = QApplication::palette();
    for (const auto scheme : { AppAppearance::Scheme::light, AppAppearance::Scheme::dark }) {
        SCOPED_TRACE(scheme == AppAppearance::Scheme::dark ? "dark" : "light");
        QApplication::setPalette(AppAppearance::palette(scheme));
        const std::unique_ptr<DuplicatesView> view = open();
        view->model().runScan();
        ASSERT_TRUE(finishes(*view));
        QWidget* conflict = named(view->resultsView()->widget(), "groupRow").first();
        QTest::mouseClick(conflict->findChild<QAbstractButton*>(QStringLiteral("groupToggle")), Qt::LeftButton);
        ASSERT_EQ(named(conflict, "fileRow").size(), 2);
        // The readability helper lists each text of the view that does not read against its
        // background; with the conflict row open, none may be listed.
        EXPECT_EQ(unreadableTexts(*view), QStringList());
    }
    QApplication::setPalette(saved);
}

// Each section's explanation is narrower than the pane: its height was once worked out for the pane's
// width, so in a wide window its lines were cut off.
TEST_F(DuplicatesViewTest, everySectionExplanationIsTallEnoughForItsLinesAtEveryWidth)
{
    const std::unique_ptr<DuplicatesView> view = open();
    QTest::mouseClick(view->intro()->findChild<QPushButton*>(QStringLiteral("startButton")), Qt::LeftButton);
    ASSERT_TRUE(finishes(*view));
    for (const int width : { 500, 700, 1000, 1400, 2000 }) {
        SCOPED_TRACE(width);
        // Resized through widths from narrow to wide, with events run so the layout follows before
        // measuring.
        view->resize(width, 700);
        QApplication::processEvents();
        const QList<QLabel*> explanations
            = view->resultsView()->widget()->findChildren<QLabel*>(QStringLiteral("explanation"));
        ASSERT_FALSE(explanations.isEmpty());
        for (const QLabel* explanation : explanations)
            EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
    }
}

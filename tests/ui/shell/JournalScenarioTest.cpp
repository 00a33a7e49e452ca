// The path on which the program died painting a card: DaVinci Resolve running, the target journal of
// "--journal-cible" started as the program starts it, a family searched and its card clicked, the host
// brought forward and the hot key pressed, the card dragged onto the host's window, the inspector and the
// grid, the search cleared, shuffle on, Right, Right, the first card clicked, and Down every 3 s well past
// the journal's minute, the window painted at every step. The journal had released its desktop entries
// once too often: the heap was corrupted and the next paint of a card's sample died on it. Under the
// address sanitizer this test reports any such memory; everywhere it checks that the path does what it
// shows.
#include "../host/HostFixture.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/VisibleFamilies.h"
#include "bridge/HostApps.h"
#include "diagnostics/TargetJournal.h"
#include "interaction/FontDragOverlay.h"
#include "platform/SystemColorScheme.h"
#include "ui/browser/BrowserView.h"
#include "ui/browser/FontCard.h"
#include "ui/inspector/InspectorView.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/shell/LibrarySearchField.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MainWindow.h"

#include "ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kResolvePid = 77;
// Where the stand-in's window lies on the screen, beside the program's.
const QRect kResolveWindow(2000, 0, 600, 500);

class JournalScenario : public host_test::HostFixture {
protected:
    JournalScenario()
    {
        QFile file(sceneFile);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"currentComp": {"tools": [{"id": "TextPlus", "name": "Titre", "selected": true}]}})");
        file.close();
        workspace.installed.insert(host_test::kResolveID, QStringLiteral("/opt/resolve/bin/resolve"));
        workspace.running = { resolve, own };
        workspace.frontmost = own;
        workspace.windowList = { { Workspace::kNormalLayer, kResolvePid, kResolveWindow, QStringLiteral("Resolve") } };
        window = std::make_unique<MainWindow>(*state, settings, systemScheme, renderer);
    }

    ~JournalScenario() override { window.reset(); }

    // Each apply ran Resolve's script against the stand-in, which logs two inputs per apply.
    int appliesSoFar() const
    {
        QFile calls(callLog);
        if (!calls.open(QIODevice::ReadOnly))
            return 0;
        return int(calls.readAll().count("\"event\": \"SetInput\"") / 2);
    }

    VirtualItemView* grid() const { return window->browser()->gridView(); }
    FontCard* firstCard() const { return qobject_cast<FontCard*>(grid()->itemWidget(0)); }

    // What the platform paints, as it paints it: every realised card's sample included.
    void paint()
    {
        QApplication::processEvents();
        EXPECT_FALSE(window->grab().isNull());
    }

    // A press on the card's sample, a move past the drag distance, and the drag run by `end`.
    void dragFirstCardTo(QPoint end)
    {
        FontCard* card = firstCard();
        ASSERT_NE(card, nullptr);
        FontDragOverlay* overlay = card->dragOverlay();
        overlay->setDragRunner([this, end](QDrag&, FontDragOverlay& source) {
            // The view goes on while the drag runs: the grid is painted and its cards may be rebound.
            source.followPointer(end);
            paint();
            return end;
        });
        const QPointF from(20, 20);
        for (const auto& [type, at, buttons] : { std::tuple { QEvent::MouseButtonPress, from, Qt::LeftButton },
                 std::tuple { QEvent::MouseMove, from + QPointF(12, 8), Qt::LeftButton } }) {
            QMouseEvent event(type, at, overlay->mapTo(window.get(), at.toPoint()), overlay->mapToGlobal(at),
                Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(overlay, &event);
        }
        paint();
    }

    void clickFirstCard()
    {
        FontCard* card = firstCard();
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card->dragOverlay(), Qt::LeftButton, {}, QPoint(20, 20));
    }

    QString sceneFile = sandbox.path(QStringLiteral("scene.json"));
    QString callLog = sandbox.path(QStringLiteral("resolve-calls.jsonl"));
    ScopedEnvironment api { "RESOLVE_SCRIPT_API", QByteArray(GLYPHORA_FIXTURES_DIR "/resolve") };
    ScopedEnvironment scene { "GLYPHORA_FAKE_RESOLVE", sceneFile.toUtf8() };
    ScopedEnvironment log { "GLYPHORA_FAKE_RESOLVE_LOG", callLog.toUtf8() };
    ScopedEnvironment noBytecode { "PYTHONDONTWRITEBYTECODE", "1" };
    Workspace::Application resolve
        = FakeWorkspace::app(kResolvePid, host_test::kResolveID, QStringLiteral("/opt/resolve/bin/resolve"));
    Workspace::Application own
        = FakeWorkspace::app(FakeWorkspace::kOwnPid, std::nullopt, QStringLiteral("/opt/glyphora/bin/glyphora"));
    SystemColorScheme systemScheme;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(JournalScenario, theCardsArePaintedSteppedAndDraggedWhileTheJournalRunsItsMinuteAndAfter)
{
    const QString journal = sandbox.path(QStringLiteral("journal.txt"));
    window->show();
    QSignalSpy indexing(&state->library(), &LibraryState::isIndexingChanged);
    ASSERT_TRUE(!state->library().isIndexing() || indexing.wait(kEventuallyMs));
    QList<library_test::Face> faces;
    for (const char* family : { "Alpha Sans", "Beta Serif", "Gamma Mono", "Delta Display", "Epsilon Script",
             "Zeta Slab", "Eta Grotesk", "Theta Book", "Iota Text", "Kappa Title", "Lambda Rounded", "Mu Wide" }) {
        faces.append({ .family = QString::fromLatin1(family) });
        faces.append({ .family = QString::fromLatin1(family), .style = QStringLiteral("Bold"), .cssWeight = 700 });
    }
    AppStateLibraryTestAccess::install(*state, library_test::records(faces));
    ASSERT_EQ(state->library().families().size(), 12);
    // Started as the program starts it for "--journal-cible", on this test's clock.
    QCoro::Task<> journalRun
        = TargetJournal::start(journal, QPointer<HostApps>(&state->hostApps()), scheduler, QStringLiteral("Glyphora"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(journal); }, kEventuallyMs));

    // A family searched, its card clicked.
    QLineEdit* search = window->toolbar()->searchField()->lineEdit();
    const qsizetype everyFamily = state->visibleFamilies().families().size();
    QTest::keyClicks(search, QStringLiteral("Theta"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<FontFamily> shown = state->visibleFamilies().families();
            return !shown.isEmpty() && shown.size() < everyFamily && firstCard() && firstCard()->family()
                && firstCard()->family()->name == shown.first().name;
        },
        kEventuallyMs));
    const QString searched = state->visibleFamilies().families().first().name;
    paint();
    clickFirstCard();
    EXPECT_EQ(state->browsing().selectedFamily(), searched);

    // The host brought forward, the hot key.
    workspace.activate(resolve);
    state->hostActions().applyToFrontmost(state->browsing().activeRecord());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appliesSoFar() == 1; }, kEventuallyMs));
    workspace.activate(own);

    // The card dragged onto the host's window (an apply), onto the inspector and onto the grid (none).
    dragFirstCardTo(kResolveWindow.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return appliesSoFar() == 2; }, kEventuallyMs));
    dragFirstCardTo(window->inspector()->mapToGlobal(window->inspector()->rect().center()));
    dragFirstCardTo(grid()->mapToGlobal(grid()->rect().center()));
    EXPECT_EQ(appliesSoFar(), 2);

    // The search cleared, shuffle on, Right, Right, the first card clicked.
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    ASSERT_GT(state->visibleFamilies().families().size(), 1);
    paint();
    window->toolbar()->shuffleButton()->click();
    ASSERT_TRUE(state->hostActions().shuffleActive());
    window->activateWindow();
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    paint();
    clickFirstCard();
    grid()->setFocus();
    paint();

    // Down every 3 s, each step applying the next family to Resolve, well past the journal's minute.
    int applies = appliesSoFar();
    for (int step = 0; step < 30; ++step) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        paint();
        ASSERT_TRUE(QTest::qWaitFor([&] { return appliesSoFar() > applies; }, kEventuallyMs)) << "step " << step;
        applies = appliesSoFar();
        scheduler.advance(3s);
    }
    // The journal's minute is over: its coroutine ends and lets go of what it held.
    QCoro::waitFor(std::move(journalRun));
    QFile lines(journal);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QList<QByteArray> written = lines.readAll().split('\n');
    ASSERT_EQ(written.size(), TargetJournal::kLineCount);
    EXPECT_TRUE(written.constLast().contains("cible=DaVinci Resolve")) << written.constLast().constData();
    // And the window goes on painting afterwards. The test, like a user quitting, ends with these steps'
    // applies still running: the program used to end on their children's finished signals, delivered to
    // runs being destroyed.
    for (int step = 0; step < 3; ++step) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        paint();
    }
}

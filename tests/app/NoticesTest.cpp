#include "app/Notices.h"
#include "app/AppState.h"
#include "bridge/HostApp.h"
#include "bridge/HostBridge.h"

#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>

using namespace std::chrono_literals;
using library_test::StateFixture;

TEST(Notices, aNoticeReplacesTheShownOneAndClearsAfterItsLastPost)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::noticeChanged);
    const Notices::Notice plain { QStringLiteral("Famille activée"), false };

    // The same notice twice, 3 s apart: one change, cleared 4 s after the second post.
    state->notices().setNotice(plain);
    fixture.scheduler.advance(3s);
    state->notices().setNotice(plain);
    EXPECT_EQ(spy.count(), 1);
    fixture.scheduler.advance(3999ms);
    EXPECT_EQ(state->notices().notice(), plain);
    fixture.scheduler.advance(1ms);
    EXPECT_EQ(state->notices().notice(), std::nullopt);
    EXPECT_EQ(spy.count(), 2);

    // The same text as an error, in a later turn of the event loop, is a change and stays 6 s.
    state->notices().setNotice(plain);
    QCoreApplication::processEvents();
    state->notices().setNotice(Notices::Notice { plain.text, true });
    EXPECT_EQ(spy.count(), 4);
    fixture.scheduler.advance(5999ms);
    EXPECT_TRUE(state->notices().notice());
    fixture.scheduler.advance(1ms);
    EXPECT_FALSE(state->notices().notice());

    // An error replaced 1 s later by a plain notice: cleared 4 s after that; the error's timer is gone.
    spy.clear();
    state->notices().setNotice(Notices::Notice { QStringLiteral("Échec"), true });
    fixture.scheduler.advance(1s);
    QCoreApplication::processEvents();
    state->notices().setNotice(plain);
    fixture.scheduler.advance(4s);
    EXPECT_FALSE(state->notices().notice());
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(fixture.scheduler.pendingCount(), 0);

    // Hiding at once leaves the old dismissal to end silently.
    spy.clear();
    state->notices().setNotice(plain);
    state->notices().setNotice(std::nullopt);
    EXPECT_EQ(spy.count(), 2);
    fixture.scheduler.runAll();
    EXPECT_EQ(spy.count(), 2);

    // A dismissal pending when the state goes away does nothing.
    state->notices().setNotice(plain);
    state.reset();
    fixture.scheduler.runAll();
}

// Two notices of one start (the index found damaged, a FIFO among the fonts) were posted one after the
// other, and the second replaced the first before the window painted it. Notices posted in one turn of the
// event loop are shown together, one per line; a later turn replaces them.
TEST(Notices, noticesPostedTogetherAreAllShown)
{
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::noticeChanged);
    const Notices::Notice damaged { QStringLiteral("L'index était endommagé."), true };
    const Notices::Notice fifo { QStringLiteral("« x.ttf » n'est pas un fichier ordinaire."), true };
    const Notices::Notice plain { QStringLiteral("Famille activée"), false };

    state->notices().setNotice(damaged);
    state->notices().setNotice(fifo);
    state->notices().setNotice(damaged); // already shown: nothing changes
    state->notices().setNotice(plain);
    EXPECT_EQ(state->notices().notice(),
        (Notices::Notice { damaged.text + QLatin1Char('\n') + fifo.text + QLatin1Char('\n') + plain.text, true }));
    EXPECT_EQ(spy.count(), 3);
    // An error among them keeps them 6 s.
    fixture.scheduler.advance(5999ms);
    EXPECT_TRUE(state->notices().notice());
    fixture.scheduler.advance(1ms);
    EXPECT_FALSE(state->notices().notice());

    // A notice of a later turn replaces them.
    state->notices().setNotice(damaged);
    state->notices().setNotice(fifo);
    QCoreApplication::processEvents();
    state->notices().setNotice(plain);
    EXPECT_EQ(state->notices().notice(), plain);
}

// An action's success notice replaced the error its own write had just posted (a watched folder added
// while the disk was full): the user read the success alone. The errors posted since the action began now
// follow its outcome, once each, in one error notice; errors from before it are not its own.
TEST(Notices, anActionsSuccessNeverHidesAFailureOfTheSameAction)
{
    const QString before = QStringLiteral("Échec d'avant.");
    const QString unsaved = QStringLiteral("La liste n'a pas pu être enregistrée.");
    const QString also = QStringLiteral("Le réglage n'a pas pu être enregistré.");
    const Notices::Notice done { QStringLiteral("« A » surveillé."), false };
    const Notices::Notice refused { QStringLiteral("« A » n'est pas surveillé."), true };
    struct Case {
        const char* name;
        QStringList errorsInEarlierTurns; // posted after the mark, each in a turn of its own
        QStringList errorsThisTurn; // posted after the mark, in the outcome's turn
        Notices::Notice outcome;
        Notices::Notice shown;
    };
    const Case cases[] = {
        { "no failure", {}, {}, done, done },
        { "a failure in an earlier turn", { unsaved }, {}, done, { done.text + QLatin1Char('\n') + unsaved, true } },
        { "a failure in the same turn, said once", {}, { unsaved }, done,
            { done.text + QLatin1Char('\n') + unsaved, true } },
        { "two failures, the same one twice", { unsaved, also, unsaved }, {}, done,
            { done.text + QLatin1Char('\n') + unsaved + QLatin1Char('\n') + also, true } },
        { "a failed outcome keeps them too", { unsaved }, {}, refused,
            { refused.text + QLatin1Char('\n') + unsaved, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture fixture;
        auto state = fixture.make();
        Notices& notices = state->notices();
        notices.setNotice(Notices::Notice { before, true });
        QCoreApplication::processEvents();
        const quint64 mark = notices.errorMark();
        for (const QString& text : c.errorsInEarlierTurns) {
            notices.setNotice(Notices::Notice { text, true });
            QCoreApplication::processEvents();
        }
        for (const QString& text : c.errorsThisTurn)
            notices.setNotice(Notices::Notice { text, true });
        notices.postOutcome(c.outcome, mark);
        EXPECT_EQ(notices.notice(), c.shown);
        // The next action starts clean.
        QCoreApplication::processEvents();
        notices.postOutcome(done, notices.errorMark());
        EXPECT_EQ(notices.notice(), done);
    }
}

TEST(Notices, applyFeedbackClearsAfterTheDelayOfItsCase)
{
    struct Case {
        const char* name;
        HostBridge::ApplyResult result;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        { "applied", HostBridge::ApplyResult::applied(3, HostApp::photoshop), 2200ms },
        { "failed", HostBridge::ApplyResult::failed(QStringLiteral("Aucune sélection"), HostApp::indesign), 5000ms },
        { "not authorized", HostBridge::ApplyResult::notAuthorized(HostApp::afterEffects), 5000ms },
        { "not running", HostBridge::ApplyResult::notRunning(HostApp::davinciResolve), 5000ms },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StateFixture fixture;
        auto state = fixture.make();
        state->notices().setApplyFeedback(c.result);
        fixture.scheduler.advance(c.delay - 1ms);
        EXPECT_TRUE(state->notices().applyFeedback());
        fixture.scheduler.advance(1ms);
        EXPECT_FALSE(state->notices().applyFeedback());
    }

    // A second result with the same message is no change, but its own case sets the new delay.
    StateFixture fixture;
    auto state = fixture.make();
    QSignalSpy spy(&state->notices(), &Notices::applyFeedbackChanged);
    const auto applied = HostBridge::ApplyResult::applied(3, HostApp::photoshop);
    state->notices().setApplyFeedback(HostBridge::ApplyResult::failed(applied.message()));
    fixture.scheduler.advance(1s);
    state->notices().setApplyFeedback(applied);
    EXPECT_EQ(spy.count(), 1);
    fixture.scheduler.advance(2200ms);
    EXPECT_FALSE(state->notices().applyFeedback());
    EXPECT_EQ(spy.count(), 2);
}

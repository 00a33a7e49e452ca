// Each part of the state translates its texts under its own name: a text the English table holds under
// another part's name would come out in French.
#include "LibraryTestSupport.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/Notices.h"
#include "app/Stepping.h"
#include "platform/DataFile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <functional>

using namespace library_test;

namespace {

// The English table on top of the French ones every test runs with, for the life of the object.
class EnglishTable {
public:
    EnglishTable()
    {
        // The load result is kept for the test to assert on: a failed load would leave every case
        // silently French.
        m_loaded = m_english.load(QStringLiteral(":/i18n/glyphora_en.qm"));
        // Qt searches the most recently installed translator first, so this table is consulted
        // before the French ones.
        QCoreApplication::installTranslator(&m_english);
    }
    // Removing the translator on destruction keeps English from reaching later tests in the same
    // process.
    ~EnglishTable() { QCoreApplication::removeTranslator(&m_english); }
    bool loaded() const { return m_loaded; }

private:
    QTranslator m_english;
    bool m_loaded = false;
};

QString noticeText(const AppState& state)
{
    // Gives an empty string when nothing is shown, so a missing notice fails the comparison
    // instead of dereferencing an empty optional.
    return state.notices().notice() ? state.notices().notice()->text : QString();
}

QString feedbackText(const AppState& state)
{
    return state.notices().applyFeedback() ? state.notices().applyFeedback()->message() : QString();
}

} // namespace

TEST(AppStateEnglish, eachPartSaysItsTextsInEnglish)
{
    EnglishTable english;
    // Without the table every case would fail, so the test stops here with one clear failure.
    ASSERT_TRUE(english.loaded());
    struct Case {
        const char* part;
        std::function<QString(StateFixture&)> text;
        QString expected;
    };
    const Case cases[] = {
        { "AppState",
            [](StateFixture& f) {
                auto state = f.makeWithoutStore();
                // With no store, asking for the writable one posts the notice that a change was
                // not saved.
                state->userLists().writableStore();
                return noticeText(*state);
            },
            QStringLiteral("Change not saved: the index could not be opened.") },
        { "LibraryState",
            [](StateFixture& f) {
                // section('\n', 1) keeps only the second line of the load error, the line compared
                // below.
                return f.makeWithoutStore()->library().loadError().value_or(QString()).section('\n', 1);
            },
            QStringLiteral("Favourites, collections, tags and smart collections cannot be saved.") },
        { "Browsing", [](StateFixture&) { return Browsing::label(Browsing::ViewMode::waterfall); },
            QStringLiteral("Waterfall") },
        { "UserLists",
            [](StateFixture& f) {
                auto state = f.make();
                // Updating a collection id that does not exist posts a notice.
                state->browsing().updateSmartCollection(QStringLiteral("no-such-collection"));
                return noticeText(*state);
            },
            QStringLiteral("The collection could not be updated.") },
        { "Notices",
            [](StateFixture&) {
                return Notices::keptAsideText({ QStringLiteral("tags.json"), std::nullopt });
            },
            QStringLiteral("The file “tags.json” is unreadable and could not be set aside.") },
        { "AdobeFontsState", [](StateFixture& f) { return f.make()->adobe().adobeLibrary().message(); },
            QStringLiteral("Reading the Creative Cloud library…") },
        { "GoogleFontsState",
            [](StateFixture& f) {
                auto state = f.make();
                // With shuffle on and Inter as the only arrow family, one step forward lands on
                // Inter, which is not installed, and the feedback says so.
                AppStateLibraryTestAccess::setShuffleActive(*state, true);
                GoogleFontFamily inter;
                inter.family = QStringLiteral("Inter");
                state->google().setGoogleArrowFamilies({ inter });
                state->stepping().stepGoogle(+1);
                return feedbackText(*state);
            },
            QStringLiteral("“Inter” is not installed: install it to apply it.") },
        { "HostActions",
            [](StateFixture& f) {
                auto state = f.make();
                // Starting a shuffle here gives the feedback that asks for the host to be
                // launched.
                state->hostActions().startShuffle();
                return feedbackText(*state);
            },
            QStringLiteral("Launch DaVinci Resolve, then select some text.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // Each case gets a new fixture, so no state, notice or feedback carries over from one part
        // to the next.
        StateFixture fixture;
        EXPECT_EQ(c.text(fixture), c.expected);
    }
}

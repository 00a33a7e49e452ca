// The library's counts and lookups: families counted by class and language, the active face, the record
// and family lookups as the records change, and how much of a family its watched folders hold active.
#include "LibraryTestSupport.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"

#include "core/ScriptCoverage.h"
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

using namespace library_test;
using Access = AppStateLibraryTestAccess;

TEST(LibraryStateCounts, countFamiliesByTheirRepresentativeAndByAnyFace)
{
    StateFixture fixture;
    auto state = fixture.make();
    // A state with no records gives default-constructed counts and no language entries.
    EXPECT_EQ(state->library().counts(), LibraryState::LibraryCounts());
    EXPECT_TRUE(state->library().languageCounts().isEmpty());

    Access::install(*state,
        records({
            { .family = QStringLiteral("Alpha"),
                .style = QStringLiteral("Regular"),
                .classification = FontClass::serif,
                .scriptMask = 1 },
            { .family = QStringLiteral("Alpha"),
                .style = QStringLiteral("Italic"),
                .italic = true,
                .classification = FontClass::script,
                .variable = true,
                .scriptMask = 1 | 0x4000 },
            { .family = QStringLiteral("Beta"), .classification = FontClass::serif, .color = true, .scriptMask = 1 },
            { .family = QStringLiteral("Gamma"), .classification = FontClass::mono, .scriptMask = 0 },
        }));
    // Families are classed by their representative face: Alpha's Regular is serif, so its script
    // Italic is not counted. Variable and colour count a family when any face has them, so Alpha
    // and Beta each give 1.
    LibraryState::LibraryCounts expected;
    expected.byClass = { { FontClass::serif, 2 }, { FontClass::mono, 1 } };
    expected.variable = 1;
    expected.color = 1;
    EXPECT_EQ(state->library().counts(), expected);
    // Alpha and Beta both carry mask 1 and give rows[0] its count of 2. Only Alpha's Italic adds
    // 0x4000, giving rows[14] a count of 1. Gamma's mask 0 counts under no language.
    const QList<ScriptCoverage::Language>& rows = ScriptCoverage::all();
    EXPECT_EQ(
        state->library().languageCounts(), (LibraryState::LanguageCounts { { rows[0].id, 2 }, { rows[14].id, 1 } }));
}

TEST(LibraryStateLookups, activeRecordFallsBackToTheSelectedFamilysRepresentative)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state,
        records({
            { .family = QStringLiteral("Alpha"), .style = QStringLiteral("Bold"), .cssWeight = 700 },
            { .family = QStringLiteral("Alpha"), .style = QStringLiteral("Regular") },
        }));
    // No family selected yet, so there is no active face.
    EXPECT_FALSE(state->browsing().activeRecord());
    state->browsing().setSelectedFamily(QStringLiteral("Alpha"));
    // PostScript names come from record(): family without spaces, "-", then style.
    state->browsing().setSelectedFace(QStringLiteral("Alpha-Bold"));
    EXPECT_EQ(state->browsing().activeRecord()->postScriptName, QStringLiteral("Alpha-Bold"));
    // A face name that matches no record makes activeRecord fall back to the selected family's
    // representative. That is Regular, even though Bold is listed first.
    state->browsing().setSelectedFace(QStringLiteral("Alpha-Gone"));
    EXPECT_EQ(state->browsing().activeRecord()->postScriptName, QStringLiteral("Alpha-Regular"));
    // The record lookup itself gives nothing for the unknown name; only activeRecord falls back.
    EXPECT_FALSE(state->library().record(QStringLiteral("Alpha-Gone")));
}

TEST(LibraryStateLookups, observersOfNewRecordsReadLookupsBuiltForThem)
{
    StateFixture fixture;
    auto state = fixture.make();
    Access::install(*state, records({ { .family = QStringLiteral("Alpha") }, { .family = QStringLiteral("Beta") } }));
    state->browsing().setSelectedFamily(QStringLiteral("Beta"));
    state->browsing().setSelectedFace(QStringLiteral("Beta-Regular"));
    // Beta is at the second position of the list installed here.
    ASSERT_EQ(state->browsing().activeRecord()->postScriptName, QStringLiteral("Beta-Regular"));

    // The inspector reads the active face as soon as the records change; the lookups were built for the
    // old list, where Beta came second.
    QStringList seen;
    const auto look = [&] {
        const std::optional<FontRecord> face = state->browsing().activeRecord();
        seen.append(face ? face->postScriptName : QStringLiteral("none"));
        seen.append(
            state->library().familyNamed(QStringLiteral("Gamma")) ? QStringLiteral("Gamma") : QStringLiteral("-"));
    };
    // Both signals fire during one install, so look runs twice and appends two entries each time.
    QObject::connect(&state->library(), &LibraryState::allRecordsChanged, look);
    QObject::connect(&state->library(), &LibraryState::familiesChanged, look);
    // In the new list Beta moves first and Gamma appears. Seeing Beta-Regular and Gamma from
    // inside both signal handlers shows the lookups were rebuilt before either signal was emitted.
    Access::install(*state, records({ { .family = QStringLiteral("Beta") }, { .family = QStringLiteral("Gamma") } }));
    EXPECT_EQ(seen, (QStringList { "Beta-Regular", "Gamma", "Beta-Regular", "Gamma" }));
}

TEST(LibraryStateLookups, activationStateCountsTheFacesInWatchedFolders)
{
    StateFixture fixture;
    const QString watched
        = fixture.sandbox.copyFixtures(QStringLiteral("Fonts"), { QStringLiteral("plain-regular.ttf") });
    auto state = fixture.make();
    // waitFor runs the event loop until the add finishes; its result must report success.
    ASSERT_TRUE(QCoro::waitFor(state->folderLibrary().add(watched + QLatin1Char('/'))).ok());
    // Paths are built from the folder as the library stored it, not from the string given to add.
    const QString folder = state->folderLibrary().folders().first().path;
    // a sits directly in the watched folder and b in a subfolder; both count as watched, as
    // managedPaths below confirms.
    const QString a = folder + QStringLiteral("/a.ttf");
    const QString b = folder + QStringLiteral("/sub/b.ttf");
    const QString system = QStringLiteral("/usr/share/fonts/c.ttf");
    // Begins with the folder's text but lies in a sibling folder, so it is not watched; a plain
    // text-prefix test would wrongly include it.
    const QString sibling = folder + QStringLiteral("2/d.ttf");
    const FontFamily half { QStringLiteral("Half"),
        records({ { .family = QStringLiteral("Half"), .style = QStringLiteral("A"), .filePath = a },
            { .family = QStringLiteral("Half"), .style = QStringLiteral("B"), .filePath = b },
            { .family = QStringLiteral("Half"), .style = QStringLiteral("C"), .filePath = system } }) };
    const FontFamily outside { QStringLiteral("Outside"),
        records({ { .family = QStringLiteral("Outside"), .style = QStringLiteral("C"), .filePath = system },
            { .family = QStringLiteral("Outside"), .style = QStringLiteral("D"), .filePath = sibling } }) };
    struct Case {
        const char* name;
        QSet<QString> active;
        LibraryState::ActivationState half;
        LibraryState::ActivationState outside;
    };
    // Half's watched faces are a and b. Neither active gives inactive, only a gives partial, both
    // give active, and its system face never counts. Outside has no watched face, so it reads
    // system even when its files are active.
    const Case cases[] = {
        { "none active", {}, LibraryState::ActivationState::inactive, LibraryState::ActivationState::system },
        { "half of the watched files active", { a, system, sibling }, LibraryState::ActivationState::partial,
            LibraryState::ActivationState::system },
        { "every watched file active", { a, b }, LibraryState::ActivationState::active,
            LibraryState::ActivationState::system },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole set of active paths, so earlier cases leave nothing behind.
        state->activation().setActivePaths(c.active);
        EXPECT_EQ(state->library().activationState(half), c.half);
        EXPECT_EQ(state->library().activationState(outside), c.outside);
    }
    // Only the faces under the watched folder are listed, in face order; the system face is left
    // out.
    EXPECT_EQ(state->library().managedPaths(half), (QStringList { a, b }));
    EXPECT_TRUE(state->library().managedPaths(outside).isEmpty());
}

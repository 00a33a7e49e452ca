/*
 * Checks AdobeFontsState inside a full AppState built on a test scheduler, settings, a sandboxed
 * store and a utility pool. It covers reading the Creative Cloud entitlements list off the main
 * thread and signalling each read, bounding the names read, picking up a folder written into the
 * settings file, reading at start-up and after a resync notice, and matching Adobe entries to the
 * library's records. Tests call install to put a record list into the library and writeList to
 * place an entitlements file under a folder. Arrow stepping through published Adobe families is
 * checked last.
 */
#include "LibraryTestSupport.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"
#include "platform/RegisteredFontsNotifier.h"

#include "AdobeTestSupport.h"
#include "Eventually.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

using namespace library_test;
using adobe_test::Entry;
using adobe_test::family;

namespace {

// Folder used for Creative Cloud's cached copies: a record whose file there is named "." + id +
// extension counts as the cached copy of that id, as ".10.otf" does for id 10 and ".7.5.otf" for
// id 7.5.
const QString kCache = QStringLiteral("/home/u/.local/share/Adobe/CoreSync/plugins/livetype/.r/");

struct AdobeStateFixture : StateFixture {
    // Pool the state runs list reads on; it is a member of the fixture, so the tests can hold it
    // or wait on it.
    QThreadPool utilityPool;
    std::unique_ptr<AppState> state;

    AdobeStateFixture()
    {
        state = builder.withScheduler(&scheduler)
                    .withSettings(&settings)
                    .withStorePath(sandbox.path(QStringLiteral("index.sqlite")))
                    .withRegistries(&userRegistry, &processRegistry)
                    .withUtilityPool(&utilityPool)
                    .build();
    }

    // The state is released first, then queued pool work is drained before any member or the base
    // fixture, with its settings and sandbox, is destroyed.
    ~AdobeStateFixture()
    {
        state.reset();
        utilityPool.waitForDone();
    }

    void install(const QList<FontRecord>& records) { AppStateLibraryTestAccess::install(*state, records); }

    // The list goes to folder/.c/entitlements.xml; mkpath creates the hidden folder, and a failed
    // open ends this helper through the assertion before anything is written.
    void writeList(const QString& folder, const QByteArray& xml)
    {
        QDir().mkpath(folder + QStringLiteral("/.c"));
        QFile file(folder + QStringLiteral("/.c/entitlements.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
};

// Collects entry ids in entry order, so assertions compare plain lists.
QStringList ids(const QList<AdobeFontEntry>& entries)
{
    QStringList result;
    for (const AdobeFontEntry& entry : entries)
        result.append(entry.id);
    return result;
}

} // namespace

TEST(AdobeFontsState, readsTheListInTheBackgroundAndTellsAtEveryRead)
{
    AdobeStateFixture f;
    EXPECT_FALSE(f.state->adobe().adobeLibrary().isLoaded());
    // Before the first read the library is not loaded and shows its reading message.
    EXPECT_EQ(f.state->adobe().adobeLibrary().message(), QStringLiteral("Lecture de la bibliothèque Creative Cloud…"));
    EXPECT_EQ(f.state->adobe().adobeActiveFamilyCount(), 0);

    // Nothing under the usual folder yet.
    QSignalSpy changes(&f.state->adobe(), &AdobeFontsState::adobeLibraryChanged);
    // No folder is set and the sandbox has no list, so the read ends in the "no library" message
    // yet still signals once.
    QCoro::waitFor(f.state->adobe().reloadAdobeLibrary());
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(
        f.state->adobe().adobeLibrary().message().startsWith(QStringLiteral("Aucune bibliothèque Adobe Fonts")));
    EXPECT_EQ(f.state->adobe().adobeLibrary().listPath(),
        f.sandbox.dataHome() + QStringLiteral("/Adobe/CoreSync/plugins/livetype/.c/entitlements.xml"));

    // A folder named by the user default; the same read again still tells.
    const QString copied = f.sandbox.path(QStringLiteral("copied/livetype"));
    f.writeList(copied,
        "<fonts><font><id>1</id><familyName>Alpha</familyName><installState>OS</installState></font>"
        "<font><id>2</id><familyName>Beta</familyName></font>"
        "<font><id>3</id><familyName>Gamma</familyName></font></fonts>");
    // Setting the folder takes effect on the next reload; two reloads of the same list add two
    // signals, three in all.
    f.settings.setValue(QStringLiteral("adobeFontsFolder"), copied);
    QCoro::waitFor(f.state->adobe().reloadAdobeLibrary());
    QCoro::waitFor(f.state->adobe().reloadAdobeLibrary());
    EXPECT_EQ(changes.size(), 3);
    ASSERT_TRUE(f.state->adobe().adobeLibrary().isLoaded());
    EXPECT_EQ(f.state->adobe().adobeLibrary().families().size(), 3);
    // Only Alpha's entry has installState OS, so one family is active out of three.
    EXPECT_EQ(f.state->adobe().adobeActiveFamilyCount(), 1);
}

// A list with a family name of megabytes froze the window: it is read on the utility pool, the main thread
// free meanwhile, and its names reach the pane cut to their bound.
TEST(AdobeFontsState, aHostileListIsReadOffTheMainThreadAndItsNamesReachThePaneBounded)
{
    AdobeStateFixture f;
    const QString copied = f.sandbox.path(QStringLiteral("copied/livetype"));
    // A familyName of 5 MiB of 'W', far beyond the name bound.
    f.writeList(copied,
        "<fonts><font><id>1</id><familyName>" + QByteArray(5 * 1024 * 1024, 'W')
            + "</familyName><installState>OS</installState></font></fonts>");
    f.settings.setValue(QStringLiteral("adobeFontsFolder"), copied);
    // The pool is held: a read made on the main thread would be over before the pool is free.
    f.utilityPool.setMaxThreadCount(1);
    QSemaphore release;
    f.utilityPool.start([&release] { release.acquire(); });
    QCoro::Task<> reading = f.state->adobe().reloadAdobeLibrary();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reading.isReady());
    EXPECT_FALSE(f.state->adobe().adobeLibrary().isLoaded());
    release.release();
    // Releasing the blocker lets the queued read run; waitFor then runs the loop until the task
    // resumes.
    QCoro::waitFor(std::move(reading));
    ASSERT_TRUE(f.state->adobe().adobeLibrary().isLoaded()) << f.state->adobe().adobeLibrary().message().toStdString();
    ASSERT_EQ(f.state->adobe().adobeLibrary().families().size(), 1);
    // The name is cut to kMaximumNameLength letters followed by one ellipsis, U+2026.
    EXPECT_EQ(f.state->adobe().adobeLibrary().families().at(0).name,
        QString(AdobeFontsLibrary::kMaximumNameLength, QLatin1Char('W')) + QChar(0x2026));
}

// The unavailable pane's advice is to name the folder in the settings file; a retry kept the value read at
// start, so the advice failed until a restart.
TEST(AdobeFontsState, aReloadReadsAFolderWrittenIntoTheSettingsFileWhileTheProgramRuns)
{
    AdobeStateFixture f;
    // The first read finds no list, which is the state in which the pane shows its advice.
    QCoro::waitFor(f.state->adobe().reloadAdobeLibrary());
    ASSERT_FALSE(f.state->adobe().adobeLibrary().isLoaded());
    f.settings.sync(); // the file exists, as it does once the program has run

    const QString copied = f.sandbox.path(QStringLiteral("copied/livetype"));
    f.writeList(
        copied, "<fonts><font><id>1</id><familyName>Alpha</familyName><installState>OS</installState></font></fonts>");
    // Written by an editor, as the user does: not through the program's settings.
    const QString file = f.sandbox.path(QStringLiteral("defaults.json"));
    QFile edited(file);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(edited.write(QStringLiteral("{ \"adobeFontsFolder\": \"%1\" }\n").arg(copied).toUtf8()), 0);
    edited.close();

    // This reload must read the folder from the file again rather than keep the value held since
    // start.
    QCoro::waitFor(f.state->adobe().reloadAdobeLibrary());
    EXPECT_EQ(f.state->adobe().adobeFontFolder(), copied);
    ASSERT_TRUE(f.state->adobe().adobeLibrary().isLoaded()) << f.state->adobe().adobeLibrary().message().toStdString();
    EXPECT_EQ(f.state->adobe().adobeLibrary().families().size(), 1);
}

TEST(AdobeFontsState, startUpLoadReadsTheList)
{
    AdobeStateFixture f;
    f.writeList(f.sandbox.dataHome() + QStringLiteral("/Adobe/CoreSync/plugins/livetype"),
        "<fonts><font><id>1</id><familyName>Alpha</familyName><installState>OS</installState></font></fonts>");
    QSignalSpy changes(&f.state->adobe(), &AdobeFontsState::adobeLibraryChanged);
    // Loading the library also starts a list read; its signal may come before load finishes or
    // after, so the test waits only when none has arrived yet.
    QCoro::waitFor(f.state->library().load());
    if (changes.isEmpty()) {
        ASSERT_TRUE(changes.wait(kEventuallyMs));
    }
    EXPECT_TRUE(f.state->adobe().adobeLibrary().isLoaded()) << f.state->adobe().adobeLibrary().message().toStdString();
}

TEST(AdobeFontsState, aResyncReadsTheListAgain)
{
    using namespace std::chrono_literals;
    AdobeStateFixture f;
    // The start-up read is drained, along with its queued signal, before the spy exists, so only
    // the resync read is counted.
    QCoro::waitFor(f.state->library().load());
    f.utilityPool.waitForDone();
    QCoreApplication::processEvents();
    QSignalSpy changes(&f.state->adobe(), &AdobeFontsState::adobeLibraryChanged);

    // A change notice schedules a read on the test scheduler: 1499 ms later nothing has been read,
    // and the read comes at 1500 ms.
    RegisteredFontsNotifier::instance().notifyChanged();
    f.scheduler.advance(1499ms);
    f.utilityPool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.size(), 0);
    f.scheduler.advance(1ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return changes.size() == 1; }, kEventuallyMs));
}

TEST(AdobeFontsState, shadowedEntriesAreActiveLocalAndNotIndexed)
{
    AdobeStateFixture f;
    // Each entry gives id, style, active and whether a local copy exists: 12 is inactive and 13
    // has no local copy, so neither can be shadowed.
    const AdobeFontFamily minion = family(QStringLiteral("Minion"),
        { { QStringLiteral("10"), QStringLiteral("Regular"), true, true },
            { QStringLiteral("11"), QStringLiteral("Bold"), true, true },
            { QStringLiteral("12"), QStringLiteral("Italic"), false, true },
            { QStringLiteral("13"), QStringLiteral("Light"), true, false } });

    // Before any record list, every active entry with a local copy counts.
    EXPECT_EQ(ids(f.state->adobe().adobeShadowedEntries(minion)),
        (QStringList { QStringLiteral("10"), QStringLiteral("11") }));

    // Id 10 was indexed from its cached copy: not shadowed. Id 11's copy is not among the records.
    f.install(records({ { QStringLiteral("Minion"), {}, QStringLiteral("Regular"), 400, false, FontClass::serif, false,
                            false, false, 1, kCache + QStringLiteral(".10.otf") },
        { QStringLiteral("Minion"), QStringLiteral("Minion-Bold"), QStringLiteral("Bold"), 700, false, FontClass::serif,
            false, false, false, 1, QStringLiteral("/home/u/fonts/Minion-Bold.otf") } }));
    // Only the record in the cache folder gives an indexed id; Minion-Bold's record lies
    // elsewhere, so id 11 stays shadowed.
    EXPECT_EQ(f.state->library().adobeIndexedIDs(), QSet<QString> { QStringLiteral("10") });
    EXPECT_EQ(ids(f.state->adobe().adobeShadowedEntries(minion)), QStringList { QStringLiteral("11") });
    // A family without entries has nothing shadowed.
    EXPECT_TRUE(f.state->adobe().adobeShadowedEntries(AdobeFontFamily { QStringLiteral("Empty"), {} }).isEmpty());
}

TEST(AdobeFontsState, shadowingFilesMatchFamilyAndStyleOutsideCreativeCloud)
{
    AdobeStateFixture f;
    // Builds a record with only the fields the shadowing match reads.
    auto face = [](const QString& familyName, const QString& style, const QString& path, const QString& ps) {
        Face result;
        result.family = familyName;
        result.style = style;
        result.filePath = path;
        result.postScriptName = ps;
        return result;
    };
    // The records: an empty style, two faces of one collection, a copy in the cache folder, a
    // lowercase family, a style with a trailing space, and a family spelt with a combining accent.
    f.install(records({
        face(QStringLiteral("Minion"), QString(), QStringLiteral("/fonts/b/minion.otf"), QStringLiteral("M-1")),
        face(QStringLiteral("Minion"), QStringLiteral("Bold"), QStringLiteral("/fonts/A/pack.ttc"),
            QStringLiteral("M-2")),
        face(QStringLiteral("Minion"), QStringLiteral("Bold"), QStringLiteral("/fonts/A/pack.ttc"),
            QStringLiteral("M-3")),
        face(QStringLiteral("Minion"), QStringLiteral("Bold"), kCache + QStringLiteral(".11.otf"),
            QStringLiteral("M-4")),
        face(
            QStringLiteral("minion"), QStringLiteral("Bold"), QStringLiteral("/fonts/case.otf"), QStringLiteral("M-5")),
        face(QStringLiteral("Minion"), QStringLiteral("Bold "), QStringLiteral("/fonts/space.otf"),
            QStringLiteral("M-6")),
        face(QStringLiteral("Cafe\u0301"), QStringLiteral("Regular"), QStringLiteral("/fonts/cafe.otf"),
            QStringLiteral("C-1")),
    }));
    const AdobeFontFamily minion = family(QStringLiteral("Minion"),
        { { QStringLiteral("10"), QStringLiteral("Regular") }, { QStringLiteral("11"), QStringLiteral("Bold") } });
    // An empty style stands for "Regular"; two faces of one collection give its name twice; Creative
    // Cloud's own copy never counts; letter case and spacing must match; plain order (upper case first).
    EXPECT_EQ(f.state->adobe().adobeShadowingFiles(minion.entries),
        (QStringList { QStringLiteral("minion.otf"), QStringLiteral("pack.ttc"), QStringLiteral("pack.ttc") }));
    // Canonically equivalent names match.
    const AdobeFontFamily cafe
        = family(QStringLiteral("Caf\u00e9"), { { QStringLiteral("20"), QStringLiteral("Regular") } });
    EXPECT_EQ(f.state->adobe().adobeShadowingFiles(cafe.entries), QStringList { QStringLiteral("cafe.otf") });
    // No entries give no files.
    EXPECT_TRUE(f.state->adobe().adobeShadowingFiles({}).isEmpty());

    // A new record list is read afresh.
    f.install(records({ face(
        QStringLiteral("Minion"), QStringLiteral("Bold"), QStringLiteral("/fonts/new.otf"), QStringLiteral("M-7")) }));
    // Only the new record is found, so nothing from the earlier list is kept.
    EXPECT_EQ(f.state->adobe().adobeShadowingFiles(minion.entries), QStringList { QStringLiteral("new.otf") });
}

TEST(AdobeFontsState, libraryFamilyByNameElseByAnActiveCachedCopy)
{
    AdobeStateFixture f;
    // The PostScript name is derived from family and file so that no two records share it.
    auto face = [](const QString& familyName, const QString& path) {
        Face result;
        result.family = familyName;
        result.filePath = path;
        result.postScriptName = familyName + QStringLiteral("-") + QFileInfo(path).fileName();
        return result;
    };
    // Index order is Same Name, then the copies for 500, 400 and 7.5.
    f.install(records({
        face(QStringLiteral("Same Name"), QStringLiteral("/fonts/same.otf")),
        face(QStringLiteral("Synced One"), kCache + QStringLiteral(".500.otf")),
        face(QStringLiteral("Synced Two"), kCache + QStringLiteral(".400.otf")),
        face(QStringLiteral("Dotted"), kCache + QStringLiteral(".7.5.otf")),
    }));
    struct Case {
        AdobeFontFamily adobe;
        std::optional<QString> library;
    };
    // Traced: "Renamed" with active 400 and 500 finds the copy for 500 first in index order,
    // giving "Synced One"; "5" matches neither ".500.otf" nor ".7.5.otf", so ids must match whole.
    const Case cases[] = {
        { family(QStringLiteral("Same Name"), { { QStringLiteral("1") } }), QStringLiteral("Same Name") },
        // The first record in index order, not the first entry, decides.
        { family(
              QStringLiteral("Renamed"), { { QStringLiteral("400"), {}, true }, { QStringLiteral("500"), {}, true } }),
            QStringLiteral("Synced One") },
        // Inactive entries are not looked for.
        { family(QStringLiteral("Renamed"), { { QStringLiteral("500"), {}, false } }), std::nullopt },
        { family(QStringLiteral("Renamed"), { { QStringLiteral("999"), {}, true } }), std::nullopt },
        // An id that holds a dot.
        { family(QStringLiteral("Renamed"), { { QStringLiteral("7.5"), {}, true } }), QStringLiteral("Dotted") },
        { family(QStringLiteral("Renamed"), { { QStringLiteral("5"), {}, true } }), std::nullopt },
    };
    for (const Case& c : cases) {
        const std::optional<FontFamily> found = f.state->adobe().glyphoraFamily(c.adobe);
        // On a mismatch the first entry's id names the case.
        EXPECT_EQ(found ? std::optional<QString>(found->name) : std::nullopt, c.library)
            << c.adobe.entries.first().id.toStdString();
    }

    // A new record list is read afresh.
    f.install(records({ face(QStringLiteral("Moved"), kCache + QStringLiteral(".999.otf")) }));
    // Id 999, absent before, is found in the newly installed records.
    const std::optional<FontFamily> moved
        = f.state->adobe().glyphoraFamily(family(QStringLiteral("Renamed"), { { QStringLiteral("999"), {}, true } }));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->name, QStringLiteral("Moved"));
}

TEST(AdobeFontsState, arrowStepsSkipFamiliesOutsideTheLibraryAndWrap)
{
    AdobeStateFixture f;
    f.install(records({ { QStringLiteral("Alpha") }, { QStringLiteral("Gamma") },
        { QStringLiteral("Gamma"), QStringLiteral("Gamma-Bold"), QStringLiteral("Bold"), 700 } }));
    // Arrow steps here go through the published Adobe families, not the library list.
    f.state->browsing().setSidebarSelection(SidebarSelection::adobeFonts());

    // Nothing published: nothing moves.
    f.state->stepping().step(1);
    EXPECT_FALSE(f.state->browsing().selectedFamily().has_value());

    // Beta is published but has no library family, so steps pass over it.
    f.state->adobe().setAdobeArrowFamilies({ family(QStringLiteral("Alpha"), { { QStringLiteral("1"), {}, true } }),
        family(QStringLiteral("Beta"), { { QStringLiteral("2"), {}, true } }),
        family(QStringLiteral("Gamma"), { { QStringLiteral("3"), {}, true } }) });
    struct Step {
        int delta;
        QString family;
        QString face;
        qint64 focusStep;
    };
    const Step steps[] = {
        { 1, QStringLiteral("Alpha"), QStringLiteral("Alpha-Regular"), 1 },
        { 1, QStringLiteral("Gamma"), QStringLiteral("Gamma-Regular"), 2 }, // Beta is not in the library
        { 1, QStringLiteral("Alpha"), QStringLiteral("Alpha-Regular"), 3 }, // wraps
        { -1, QStringLiteral("Gamma"), QStringLiteral("Gamma-Regular"), 4 },
    };
    for (const Step& s : steps) {
        f.state->stepping().step(s.delta);
        EXPECT_EQ(f.state->browsing().selectedFamily(), s.family);
        EXPECT_EQ(f.state->browsing().selectedFace(), s.face);
        ASSERT_TRUE(f.state->browsing().keyboardFocus().has_value());
        EXPECT_EQ(f.state->browsing().keyboardFocus()->family, s.family);
        // The focus step rises by one on each move, 1 to 4 in this sequence.
        EXPECT_EQ(f.state->browsing().keyboardFocus()->step, s.focusStep);
    }

    // The focus carries the Adobe name while the library family becomes the selection.
    f.state->adobe().setAdobeArrowFamilies(
        { family(QStringLiteral("Gamma Pro"), { { QStringLiteral("9"), {}, true } }) });
    // The only library family now is Gamma, reached through the cached copy for id 9; a step back
    // from the single published family lands on it again.
    f.install(records({ { QStringLiteral("Gamma"), {}, QStringLiteral("Regular"), 400, false, FontClass::sans, false,
        false, false, 1, kCache + QStringLiteral(".9.otf") } }));
    f.state->stepping().step(-1);
    EXPECT_EQ(f.state->browsing().selectedFamily(), QStringLiteral("Gamma"));
    EXPECT_EQ(f.state->browsing().keyboardFocus()->family, QStringLiteral("Gamma Pro"));

    // Only families outside the library: nothing moves.
    f.state->adobe().setAdobeArrowFamilies({ family(QStringLiteral("Beta"), { { QStringLiteral("2"), {}, true } }) });
    // Beta alone has no library family, so stepping changes neither selection nor focus step.
    const qint64 before = f.state->browsing().keyboardFocus()->step;
    f.state->stepping().step(1);
    EXPECT_EQ(f.state->browsing().keyboardFocus()->step, before);
}

/*
 * Checks DuplicatesPaneModel, which runs a supplied duplicate-scan function asynchronously,
 * publishes its stage texts and keeps the resulting Report with a per-group expanded state. The
 * scan must run off the caller, since the gated test would block forever inside runScan otherwise.
 * Tests therefore call runScan, then wait until scanning() is false before reading report().
 * Helpers build reports of two-file groups and a FakeScan that hands out canned reports in order.
 * The static summaryCells, sections and listedBroken functions are checked directly against such
 * reports.
 */
#include "app/DuplicatesPaneModel.h"

#include "Eventually.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <future>

using DuplicateScanner::FileEntry;
using DuplicateScanner::Group;
using DuplicateScanner::Report;
using Kind = DuplicateScanner::Group::Kind;
using Shown = DuplicatesPaneModel::Shown;

namespace {

// Both files share the key; the first sits under /f/a at 100 bytes and the second under /f/b at
// secondSize. A fresh UUID per call keeps every group id distinct.
Group groupOf(Kind kind, const QString& key, qint64 secondSize = 100)
{
    const FileEntry first { QStringLiteral("/f/a/") + key, 100, { key }, QStringLiteral("F"), QStringLiteral("R"), {} };
    FileEntry second = first;
    second.path = QStringLiteral("/f/b/") + key;
    second.size = secondSize;
    return { QUuid::createUuid(), kind, key, { first, second } };
}

// Keys are "<rawValue>-<i>", so groups within a kind never collide. scannedFiles counts two files
// per group plus each broken path, e.g. two identical groups and one broken path give 2*2+1 = 5.
Report reportWith(const QList<std::pair<Kind, int>>& counts, int broken = 0)
{
    Report report;
    for (const auto& [kind, count] : counts) {
        for (int i = 0; i < count; ++i)
            report.groups.append(groupOf(kind, QStringLiteral("%1-%2").arg(Group::rawValue(kind)).arg(i)));
    }
    for (int i = 0; i < broken; ++i)
        report.broken.append(QStringLiteral("/f/broken-%1.ttf").arg(i));
    report.scannedFiles = int(report.groups.size()) * 2 + broken;
    return report;
}

// A scan that answers the next report of its list, after sending one stage text.
struct FakeScan {
    QList<Report> reports;
    // Atomic because the scan function runs off the test thread while the test reads the count.
    std::atomic<int> calls = 0;

    DuplicatesPaneModel::Scan function()
    {
        return [this](const DuplicateScanner::ProgressCallback& onProgress) {
            const int call = calls++;
            onProgress(QStringLiteral("Lecture 0 / 1"));
            // QList::value returns a default-constructed, empty Report once the calls outrun the
            // list.
            return reports.value(call);
        };
    }
};

// Returns false if scanning has not ended within kEventuallyMs, letting callers ASSERT on it.
bool finishes(const DuplicatesPaneModel& model)
{
    return QTest::qWaitFor([&model] { return !model.scanning(); }, kEventuallyMs);
}

TEST(DuplicatesPaneModel, aNewPaneShowsTheIntroAndScansNothingUntilAsked)
{
    FakeScan scan;
    DuplicatesPaneModel model(scan.function());
    // Lets any queued work run, so a scan started by construction would show up in calls.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.shown(), Shown::intro);
    EXPECT_EQ(scan.calls, 0);
    EXPECT_FALSE(model.report());
}

TEST(DuplicatesPaneModel, aScanShowsItsStagesThenItsReportAndOnlyOneRunsAtATime)
{
    // The scan blocks on this gate after its first stage. The test can thus observe the scanning
    // state and try a second run while one is in flight.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> calls = 0;
    DuplicatesPaneModel model([&](const DuplicateScanner::ProgressCallback& onProgress) {
        ++calls;
        onProgress(QStringLiteral("Inventaire des fichiers…"));
        opened.wait();
        onProgress(QStringLiteral("Terminé"));
        return reportWith({ { Kind::identical, 1 } });
    });
    QSignalSpy stages(&model, &DuplicatesPaneModel::stageChanged);

    EXPECT_TRUE(model.runScan());
    EXPECT_EQ(model.shown(), Shown::scanning);
    // Before the scan reports anything, the stage holds the model's own preparation text.
    EXPECT_EQ(model.stage(), QStringLiteral("Préparation…"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return model.stage() == QStringLiteral("Inventaire des fichiers…"); }, kEventuallyMs));
    // A run is already in progress, so this request is refused and the scan function is not
    // entered again, as the final calls == 1 confirms.
    EXPECT_FALSE(model.runScan());
    gate.set_value();
    ASSERT_TRUE(finishes(model));
    EXPECT_EQ(model.shown(), Shown::results);
    ASSERT_TRUE(model.report());
    EXPECT_EQ(model.report()->groups.size(), 1);
    // The last stage text may land after scanning() turns false, so it is awaited separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model.stage() == QStringLiteral("Terminé"); }, kEventuallyMs));
    EXPECT_EQ(calls, 1);
}

TEST(DuplicatesPaneModel, summaryCellsRunInKindOrderWithOnlyAnExistingConflictInOrange)
{
    struct Case {
        const char* name;
        Report report;
        QList<int> counts; // conflicts, identical, versions
        QList<bool> flagged;
    };
    // Cells follow Group::allKinds order whatever order the groups were added in. Only the
    // conflict cell is flagged, and only when its count is above zero: the empty report has a zero
    // conflict count and no flag.
    const Case cases[] = {
        { "empty report", reportWith({}), { 0, 0, 0 }, { false, false, false } },
        { "one of each", reportWith({ { Kind::versionDrift, 1 }, { Kind::identical, 1 }, { Kind::psNameConflict, 1 } }),
            { 1, 1, 1 }, { true, false, false } },
        { "no conflict", reportWith({ { Kind::identical, 4 }, { Kind::versionDrift, 2 } }), { 0, 4, 2 },
            { false, false, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DuplicatesPaneModel::SummaryCell> cells = DuplicatesPaneModel::summaryCells(c.report);
        ASSERT_EQ(cells.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(cells[i].kind, Group::allKinds().at(i));
            EXPECT_EQ(cells[i].label, Group::label(Group::allKinds().at(i)));
            EXPECT_EQ(cells[i].count, c.counts[i]);
            EXPECT_EQ(cells[i].flagged, c.flagged[i]);
        }
    }
}

TEST(DuplicatesPaneModel, sectionsGiveEachGroupItsShareOfTheReportsFigure_mendedDoubleCount)
{
    // Two copies of one face: a conflict and an identical group over the same two files. The copy's
    // bytes are shown once, beside the identical group, and the conflict shows none.
    Report report;
    Group identical = groupOf(Kind::identical, QStringLiteral("P"), 700);
    Group conflict = identical;
    conflict.id = QUuid::createUuid();
    conflict.kind = Kind::psNameConflict;
    report.groups = { conflict, identical };
    // Each group shows its share of the report's reclaimable figure. The 700-byte second file is
    // counted once, beside the identical group, so the sum of the sections equals
    // totalReclaimable.
    const QList<DuplicatesPaneModel::Section> sections = DuplicatesPaneModel::sections(report);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].kind, Kind::psNameConflict);
    EXPECT_EQ(sections[0].reclaimable, QList<qint64>({ 0 }));
    EXPECT_EQ(sections[1].reclaimable, QList<qint64>({ 700 }));
    EXPECT_EQ(report.totalReclaimable(), 700);
}

TEST(DuplicatesPaneModel, sectionsRunByDescendingSeverityAndListAtMostSixtyGroups)
{
    struct Case {
        const char* name;
        Report report;
        QList<Kind> kinds;
        QList<int> listed;
        QList<int> totals;
        QList<std::optional<QString>> more;
    };
    // Sections run conflict, version drift, identical, and kinds without groups produce no
    // section. Listing stops at sixty while total still counts all groups, and more names the
    // remainder, e.g. 61 gives 60 listed and one more.
    const Case cases[] = {
        { "empty report", reportWith({}), {}, {}, {}, {} },
        { "every kind", reportWith({ { Kind::identical, 2 }, { Kind::versionDrift, 1 }, { Kind::psNameConflict, 3 } }),
            { Kind::psNameConflict, Kind::versionDrift, Kind::identical }, { 3, 1, 2 }, { 3, 1, 2 },
            { std::nullopt, std::nullopt, std::nullopt } },
        { "sixty", reportWith({ { Kind::identical, 60 } }), { Kind::identical }, { 60 }, { 60 }, { std::nullopt } },
        { "sixty-one", reportWith({ { Kind::psNameConflict, 61 } }), { Kind::psNameConflict }, { 60 }, { 61 },
            { QStringLiteral("… et 1 autre cas") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<DuplicatesPaneModel::Section> sections = DuplicatesPaneModel::sections(c.report);
        ASSERT_EQ(sections.size(), c.kinds.size());
        for (qsizetype i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(sections[i].kind, c.kinds[i]);
            EXPECT_EQ(sections[i].listed.size(), c.listed[i]);
            EXPECT_EQ(sections[i].total, c.totals[i]);
            EXPECT_EQ(sections[i].more, c.more[i]);
        }
    }
}

TEST(DuplicatesPaneModel, listsThirtyUnreadablePathsInReportOrder)
{
    // With 31 broken paths only the first 30 are listed, in report order; a shorter list comes
    // back whole.
    const Report report = reportWith({}, 31);
    const QStringList listed = DuplicatesPaneModel::listedBroken(report);
    ASSERT_EQ(listed.size(), 30);
    EXPECT_EQ(listed.first(), QStringLiteral("/f/broken-0.ttf"));
    EXPECT_EQ(listed.last(), QStringLiteral("/f/broken-29.ttf"));
    EXPECT_EQ(DuplicatesPaneModel::listedBroken(reportWith({}, 2)).size(), 2);
}

TEST(DuplicatesPaneModel, rowsOpenAndCloseIndependentlyAndAreAllClosedAfterARescan)
{
    FakeScan scan;
    scan.reports = { reportWith({ { Kind::psNameConflict, 1 }, { Kind::identical, 1 } }),
        reportWith({ { Kind::psNameConflict, 1 }, { Kind::identical, 1 } }) };
    DuplicatesPaneModel model(scan.function());
    model.runScan();
    ASSERT_TRUE(finishes(model));
    // reportWith appends conflict groups before identical ones, so index 0 is the conflict.
    const QUuid conflict = model.report()->groups.at(0).id;
    const QUuid identical = model.report()->groups.at(1).id;
    model.toggle(conflict);
    model.toggle(identical);
    EXPECT_TRUE(model.isExpanded(conflict));
    EXPECT_TRUE(model.isExpanded(identical));
    model.toggle(conflict);
    EXPECT_FALSE(model.isExpanded(conflict));
    EXPECT_TRUE(model.isExpanded(identical));

    // The second canned report replaces the first, and none of its groups should start expanded.
    model.runScan();
    ASSERT_TRUE(finishes(model));
    EXPECT_EQ(scan.calls, 2);
    for (const Group& group : model.report()->groups)
        EXPECT_FALSE(model.isExpanded(group.id));
}

} // namespace

#include "platform/FolderWatcher.h"

#include "Eventually.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

void write(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("x");
}

} // namespace

// What wakes each kind of watch. A lookout waits in a parent that may be the home folder, where files are
// written all the time: it woke at each of them. One waiting for a folder sleeps through every file. Each change is
// followed by a folder made in a second watched folder, whose report comes after the change's own when there is one.
TEST(FolderWatcher, aLookoutWakesOnlyAtEntriesMadeOrMovedIn_mendedWokeAtEveryFileWritten)
{
    struct Case {
        const char* what;
        std::function<void(const QString& folder, const QString& outside)> change;
        bool wakes[3]; // a watch of every change, of arrivals, of folder arrivals
    };
    const Case cases[] = {
        { "a file written again", [](const QString& f, const QString&) { write(f + QStringLiteral("/notes.txt")); },
            { true, false, false } },
        { "a file deleted", [](const QString& f, const QString&) { QFile::remove(f + QStringLiteral("/notes.txt")); },
            { true, false, false } },
        { "a file moved away",
            [](const QString& f, const QString& o) {
                QFile::rename(f + QStringLiteral("/notes.txt"), o + QStringLiteral("/notes.txt"));
            },
            { true, false, false } },
        { "a file saved by renaming a new one into place",
            [](const QString& f, const QString&) {
                write(f + QStringLiteral("/notes.new"));
                QFile::remove(f + QStringLiteral("/notes.txt"));
                QFile::rename(f + QStringLiteral("/notes.new"), f + QStringLiteral("/notes.txt"));
            },
            { true, true, false } },
        { "a folder made", [](const QString& f, const QString&) { QDir(f).mkdir(QStringLiteral("fonts")); },
            { true, true, true } },
        { "a folder moved in",
            [](const QString& f, const QString& o) {
                QDir().rename(o + QStringLiteral("/Sub"), f + QStringLiteral("/fonts"));
            },
            { true, true, true } },
        { "a link made",
            [](const QString& f, const QString& o) {
                QFile::link(o + QStringLiteral("/Sub"), f + QStringLiteral("/fonts"));
            },
            { true, true, true } },
    };
    for (const Case& c : cases) {
        for (const int kind : { 0, 1, 2 }) {
            const auto events = FolderWatcher::Events(kind);
            SCOPED_TRACE(std::string(c.what) + ", watch kind " + std::to_string(kind));
            Sandbox sandbox;
            const QString folder = sandbox.path(QStringLiteral("Maison"));
            const QString outside = sandbox.path(QStringLiteral("Ailleurs"));
            const QString sentinel = sandbox.path(QStringLiteral("Témoin"));
            for (const QString& path : { folder, outside + QStringLiteral("/Sub"), sentinel })
                ASSERT_TRUE(QDir().mkpath(path));
            write(folder + QStringLiteral("/notes.txt"));
            FolderWatcher watcher(nullptr, events);
            watcher.addPaths({ folder, sentinel });
            ASSERT_EQ(watcher.directories().size(), 2);
            QSignalSpy reports(&watcher, &FolderWatcher::folderChanged);

            c.change(folder, outside);
            ASSERT_TRUE(QDir(sentinel).mkdir(QStringLiteral("fait")));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::any_of(reports.begin(), reports.end(),
                        [&](const QList<QVariant>& report) { return report.first().toString() == sentinel; });
                },
                kEventuallyMs));
            const bool woke = std::any_of(reports.begin(), reports.end(),
                [&](const QList<QVariant>& report) { return report.first().toString() == folder; });
            EXPECT_EQ(woke, c.wakes[kind]);
        }
    }
}

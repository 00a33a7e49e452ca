// External processes: small Python children standing in for Resolve's script, their replies and
// failures, the environment and arguments they get, and the time-out on virtual time.
#include "bridge/ProcessRunner.h"

#include "Eventually.h"
#include "FakeScheduler.h"
#include "Sandbox.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

using RunOutcome = ProcessRunner::Outcome;

// Looks python3 up on the search path. An empty result means it is absent, which each test that
// starts a child checks first.
QString python()
{
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// Keeps the last `count` code points, not UTF-16 units, so a surrogate pair is never split. For
// example, 400 emoji are 800 UTF-16 units, and a tail of 300 holds 300 whole emoji. A text shorter
// than `count` comes back whole, because the start index is clamped to zero.
QString lastCharacters(const QString& text, int count)
{
    const QList<uint> tail = text.toUcs4().mid(std::max<qsizetype>(0, text.toUcs4().size() - count));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(tail.constData()), tail.size());
}

// One child run: the name for the failure trace, the Python source given to -c, the arguments
// after it, the variables to set for the child, and the outcome expected.
struct ChildCase {
    const char* name;
    QString code;
    QStringList arguments;
    QHash<QString, QString> environment;
    RunOutcome expected;
};

} // namespace

TEST(ProcessRunner, childRepliesAndFailuresBecomeOutcomes)
{
    ASSERT_FALSE(python().isEmpty());
    // 250 zero-padded three-digit numbers, each followed by a comma, make 1000 characters. The
    // 300-character tail of the traceback therefore keeps only the end of the listing and the two
    // traceback lines.
    const QString listing = [] {
        QString text;
        for (int i = 0; i < 250; ++i)
            text += QStringLiteral("%1,").arg(i, 3, 10, QLatin1Char('0'));
        return text;
    }();
    const QString traceback = listing + QStringLiteral("\nTraceback (most recent call last):\nValueError: bad");
    // The child writes an accented letter before these 400 emoji. Since 300 is fewer than 400, the
    // expected tail holds emoji alone and drops the letter.
    QString emoji;
    for (int i = 0; i < 400; ++i)
        emoji += QStringLiteral("\U0001F600");
    // Set in the test process so each child inherits them; one row overrides the first and checks
    // that the second still comes through.
    qputenv("GLYPHORA_PROBE", "inherited");
    qputenv("GLYPHORA_OTHER", "kept");

    // A line starting with a marker is the reply, the last such line when there are several, while
    // a marker inside a line leaves the whole output as the reply. Failures carry the child's exit
    // code. The traceback's newlines are written as backslash-n so the bytes literal stays on one
    // line of the -c source. The non-UTF-8 row expects a failure with code 0 although the child
    // exits normally.
    const ChildCase cases[] = {
        { "the last line that begins with a marker counts",
            QStringLiteral("print('OK|1'); print('noise'); print('ERR|boom'); print('tail')"), {}, {},
            RunOutcome::success(QStringLiteral("ERR|boom")) },
        { "a marker inside a line gives the whole output",
            QStringLiteral("import sys; sys.stdout.write('result: OK|3 done\\n')"), {}, {},
            RunOutcome::success(QStringLiteral("result: OK|3 done\n")) },
        { "a long error output ends in its last 300 characters",
            QStringLiteral("import sys; sys.stderr.buffer.write(b'%1\\n'); sys.exit(1)")
                .arg(QString(traceback).replace(QLatin1Char('\n'), QLatin1String("\\n"))),
            {}, {}, RunOutcome::failure(1, lastCharacters(traceback, 300)) },
        { "characters are counted as code points",
            QStringLiteral("import sys; sys.stderr.buffer.write(('é' + '\\U0001F600' * 400).encode()); sys.exit(4)"),
            {}, {}, RunOutcome::failure(4, lastCharacters(emoji, 300)) },
        { "100 KiB of output, then a reply",
            QStringLiteral("import sys; sys.stdout.write('x' * 102400 + '\\n'); sys.stdout.write('OK|7\\n')"), {}, {},
            RunOutcome::success(QStringLiteral("OK|7")) },
        { "nothing printed", QStringLiteral("import sys; sys.exit(3)"), {}, {},
            RunOutcome::failure(3, QStringLiteral("Le script Resolve n'a rien renvoyé.")) },
        { "output that is not UTF-8 counts as empty",
            QStringLiteral("import sys; sys.stdout.buffer.write(b'\\xff OK|1\\n')"), {}, {},
            RunOutcome::failure(0, QStringLiteral("Le script Resolve n'a rien renvoyé.")) },
        { "a given variable replaces the inherited one",
            QStringLiteral(
                "import os; print('OK|1|' + os.environ['GLYPHORA_PROBE'] + ',' + os.environ['GLYPHORA_OTHER'])"),
            {}, { { QStringLiteral("GLYPHORA_PROBE"), QStringLiteral("given") } },
            RunOutcome::success(QStringLiteral("OK|1|given,kept")) },
        { "arguments arrive as they are, never through a shell",
            QStringLiteral("import sys; print('OK|' + '|'.join(sys.argv[1:]))"),
            { QStringLiteral("a b"), QStringLiteral("$(echo hi)"), QStringLiteral("it's \"q\""),
                QStringLiteral("back\\slash;`ls`"), QString() },
            {}, RunOutcome::success(QStringLiteral("OK|a b|$(echo hi)|it's \"q\"|back\\slash;`ls`|")) },
    };
    // A fresh scheduler and runner for each row, so a time-out left pending by one row is never
    // counted against the next.
    for (const ChildCase& row : cases) {
        SCOPED_TRACE(row.name);
        FakeScheduler scheduler;
        ProcessRunner runner(scheduler);
        // Python runs the code after -c and passes what follows as sys.argv[1:], which the
        // argument row echoes back joined by bars.
        QStringList arguments { QStringLiteral("-c"), row.code };
        arguments += row.arguments;
        // A 20-second limit. Virtual time is never advanced here, so only the child's own end
        // settles the task.
        auto task = runner.run(python(), arguments, row.environment, 20);
        EXPECT_EQ(QCoro::waitFor(task), row.expected);
        EXPECT_EQ(scheduler.pendingCount(), 0) << "the time-out is cancelled when the child ends";
    }
    // Removed so later tests and their children do not inherit them.
    qunsetenv("GLYPHORA_PROBE");
    qunsetenv("GLYPHORA_OTHER");
}

TEST(ProcessRunner, aProgramThatCannotStartIsALaunchFailure)
{
    FakeScheduler scheduler;
    ProcessRunner runner(scheduler);
    auto task = runner.run(QStringLiteral("/nonexistent/glyphora-python"), {}, {}, 20);
    const RunOutcome outcome = QCoro::waitFor(task);
    EXPECT_EQ(outcome.code(), ProcessRunner::kLaunchFailed);
    EXPECT_TRUE(outcome.message().startsWith(QLatin1String("Lancement impossible : ")))
        << outcome.message().toStdString();
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(ProcessRunner, aChildIgnoringTerminationIsReportedAtTheTimeOutThenKilledAndReaped)
{
    ASSERT_FALSE(python().isEmpty());
    Sandbox sandbox;
    const QString pidFile = sandbox.path(QStringLiteral("child.pid"));
    const QString termFile = sandbox.path(QStringLiteral("child.term"));
    // The child turns SIGTERM into a file write instead of exiting, and installs that handler
    // before writing its pid. It writes the pid under a temporary name and then renames it, so the
    // test never reads a half-written number and every SIGTERM sent after the file appears is
    // caught.
    const QString code
        = QStringLiteral("import os, signal, sys, time\n"
                         "signal.signal(signal.SIGTERM, lambda *a: open(sys.argv[2], 'w').write('term'))\n"
                         "open(sys.argv[1] + '.tmp', 'w').write(str(os.getpid()))\n"
                         "os.rename(sys.argv[1] + '.tmp', sys.argv[1])\n"
                         "while True: time.sleep(0.05)\n");
    FakeScheduler scheduler;
    ProcessRunner runner(scheduler);
    // A limit of 20.9 seconds, which on virtual time falls at 20900 ms.
    auto task = runner.run(python(), { QStringLiteral("-c"), code, pidFile, termFile }, {}, 20.9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, kEventuallyMs));
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const qint64 pid = file.readAll().toLongLong();
    ASSERT_GT(pid, 0);

    // One millisecond short of the limit. Processing events lets any resumption run before the
    // check that the task is still pending.
    scheduler.advance(20899ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    scheduler.advance(1ms);
    // The caller has its answer at once, seconds truncated.
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(task),
        RunOutcome::failure(ProcessRunner::kTimedOut, QStringLiteral("Resolve n'a pas répondu en 20 s.")));

    // The term file shows the child received SIGTERM; signal 0 makes kill only test that the
    // process still exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(termFile); }, kEventuallyMs));
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), 0) << "the child ignores SIGTERM";
    // After the kill delay the child is expected to be killed and reaped.
    scheduler.advance(ProcessRunner::kKillDelay);
    // Gone from /proc only once reaped (a zombie keeps its entry).
    const QString procEntry = QStringLiteral("/proc/%1").arg(pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(procEntry); }, kEventuallyMs));
}

// A child still running when its runner went (the state that owns it ending, one test's fixture before
// the next) ended later and cancelled its time-out on the runner's destroyed scheduler: it now leaves
// both alone, and its caller is not resumed.
TEST(ProcessRunner, aChildThatOutlivesItsRunnerEndsWithoutReachingIt)
{
    ASSERT_FALSE(python().isEmpty());
    Sandbox sandbox;
    const QString doneFile = sandbox.path(QStringLiteral("child.done"));
    // Counted before the run so the later wait can tell when every object the run added to the
    // application has gone.
    const qsizetype childrenBefore = qApp->children().size();
    auto scheduler = std::make_unique<FakeScheduler>();
    auto runner = std::make_unique<ProcessRunner>(*scheduler);
    auto task = runner->run(python(),
        { QStringLiteral("-c"),
            QStringLiteral("import sys, time\ntime.sleep(0.3)\nopen(sys.argv[1], 'w').write('done')\nprint('OK|1')"),
            doneFile },
        {}, 20);
    EXPECT_EQ(scheduler->pendingCount(), 1);
    runner.reset();
    EXPECT_EQ(scheduler->pendingCount(), 0) << "the time-out goes with the runner";
    // The scheduler is destroyed as well, so a late cancel from the child's end would reach a
    // freed object.
    scheduler.reset();

    // The child sleeps 0.3 s before writing this file, by which time the runner and scheduler are
    // gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(doneFile); }, kEventuallyMs));
    // The run reads the child's end, then deletes itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return qApp->children().size() == childrenBefore; }, kEventuallyMs));
    // The awaiting task stays unfinished: its caller is never resumed.
    EXPECT_FALSE(task.isReady());
}

#pragma once

// The real program started by a benchmark, in a throw-away home of its own, and what it tells of its start:
// the milestones it writes through GLYPHORA_STARTUP_TRACE (src/ui/diagnostics/StartupTrace.h) on the
// monotonic clock, which the benchmark reads too, its processor time and memory, and its quit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>

#include "BenchSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <vector>

extern char** environ;

namespace ProgramRuns {

inline constexpr double kMilestoneLimitMs = 180'000;

inline double monotonicMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline const char* verdict(bool met)
{
    return met ? "met" : "missed";
}

inline QString buildFolder()
{
    return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
}

// The program a benchmark starts: this build's, or the one GLYPHORA_BENCH_PROGRAM names.
inline QString programToMeasure()
{
    return qEnvironmentVariableIsEmpty("GLYPHORA_BENCH_PROGRAM") ? buildFolder() + QStringLiteral("/src/glyphora")
                                                                 : qEnvironmentVariable("GLYPHORA_BENCH_PROGRAM");
}

// A count a benchmark may be given in its environment, else its own default.
inline int countSetting(const char* name, int fallback)
{
    return qEnvironmentVariableIsEmpty(name) ? fallback : qEnvironmentVariableIntValue(name);
}

// A home of its own for one start: the XDG folders inside it, and the watched folder when one is given.
struct Home {
    QString root;

    QString dataHome() const { return root + QStringLiteral("/.local/share"); }
    QString trace() const { return root + QStringLiteral("/trace.txt"); }
    QString log() const { return root + QStringLiteral("/output.txt"); }

    static Home make(const QString& root, const std::optional<QString>& watched)
    {
        Home home { root };
        for (const char* folder : { "/.config/Sablewick", "/.local/share/Glyphora", "/.cache", "/.local/state" })
            QDir().mkpath(root + QLatin1String(folder));
        QDir().mkpath(root + QStringLiteral("/runtime"));
        QFile::setPermissions(root + QStringLiteral("/runtime"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (watched) {
            QFile list(home.dataHome() + QStringLiteral("/Glyphora/watched-folders.json"));
            if (list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                QString path = *watched;
                path.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    .replace(QLatin1Char('"'), QStringLiteral("\\\""));
                list.write(
                    QStringLiteral("[{\"autoActivate\": false, \"id\": \"6E0C1A52-2E59-4C7B-9A4E-0B1D3F5A7C90\", "
                                   "\"isManagedLibrary\": false, \"path\": \"%1\"}]\n")
                        .arg(path)
                        .toUtf8());
            }
        }
        return home;
    }
};

// One run of the program.
class Run {
public:
    Run(const QString& program, const Home& home)
        : m_home(home)
    {
        QFile::remove(home.trace());
        QList<QByteArray> variables;
        for (char** entry = environ; *entry; ++entry) {
            const QByteArray variable(*entry);
            if (!variable.startsWith("HOME=") && !variable.startsWith("XDG_")
                && !variable.startsWith("QT_QPA_PLATFORM=") && !variable.startsWith("GLYPHORA_STARTUP_TRACE="))
                variables.append(variable);
        }
        const QByteArray platform = qEnvironmentVariableIsEmpty("GLYPHORA_BENCH_PLATFORM")
            ? QByteArray("offscreen")
            : qgetenv("GLYPHORA_BENCH_PLATFORM");
        const QByteArray root = QFile::encodeName(home.root);
        variables << "HOME=" + root << "XDG_CONFIG_HOME=" + root + "/.config"
                  << "XDG_DATA_HOME=" + root + "/.local/share"
                  << "XDG_CACHE_HOME=" + root + "/.cache"
                  << "XDG_STATE_HOME=" + root + "/.local/state"
                  << "XDG_RUNTIME_DIR=" + root + "/runtime"
                  << "QT_QPA_PLATFORM=" + platform << "GLYPHORA_STARTUP_TRACE=" + QFile::encodeName(home.trace());
        std::vector<char*> envp;
        for (QByteArray& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        QByteArray path = QFile::encodeName(program);
        char* argv[] = { path.data(), nullptr };
        QByteArray log = QFile::encodeName(home.log());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        m_started = monotonicMs();
        if (posix_spawn(&m_pid, path.constData(), &actions, nullptr, argv, envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    ~Run()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    bool started() const { return m_pid > 0; }
    double startedAt() const { return m_started; }

    // Milliseconds from the start to the milestone; nothing when the program ended or the limit passed.
    std::optional<double> waitFor(const char* milestone, double limitMs = kMilestoneLimitMs)
    {
        const QByteArray prefix = QByteArray(milestone) + ' ';
        while (monotonicMs() - m_started < limitMs) {
            QFile trace(m_home.trace());
            if (trace.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : trace.readAll().split('\n')) {
                    if (line.startsWith(prefix))
                        return line.mid(prefix.size()).toDouble() - m_started;
                }
            }
            if (ended())
                return std::nullopt;
            QThread::msleep(20);
        }
        return std::nullopt;
    }

    // Waits until the program has used no processor time for a whole second (at most limitMs).
    void waitUntilIdle(double limitMs = 240'000)
    {
        const double start = monotonicMs();
        long last = -1;
        int quiet = 0;
        while (monotonicMs() - start < limitMs && !ended()) {
            const long used = cpuTicks();
            quiet = used == last ? quiet + 1 : 0;
            if (quiet >= 4)
                return;
            last = used;
            QThread::msleep(250);
        }
    }

    // The processor time the program used since it started, every thread, in seconds.
    double cpuSeconds() const { return double(cpuTicks()) / double(sysconf(_SC_CLK_TCK)); }

    // Waits until that many milliseconds after the start, then answers cpuSeconds.
    double cpuSecondsAt(double afterMs) const
    {
        while (monotonicMs() - m_started < afterMs)
            QThread::msleep(5);
        return cpuSeconds();
    }

    double residentMiB() const { return statusField("VmRSS:") / 1024.0; }
    double peakResidentMiB() const { return statusField("VmHWM:") / 1024.0; }

    // Sends SIGTERM and waits for the end: the milliseconds it took, or nothing after 10 s (then killed).
    std::optional<double> quit()
    {
        // Read before sending: once the program catches the signal it never stops catching it, so a "no"
        // here means the signal surely came before the program's own code could take it.
        m_quitCaught = catchesSignal(SIGTERM);
        const double sent = monotonicMs();
        ::kill(m_pid, SIGTERM);
        while (monotonicMs() - sent < 10'000) {
            if (ended())
                return monotonicMs() - sent;
            QThread::msleep(5);
        }
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_status = status;
        return std::nullopt;
    }

    std::optional<int> status() const { return m_status; }
    // Whether the program had its own handler for the quit signal when quit() sent it.
    bool quitWasCaught() const { return m_quitCaught; }

private:
    bool catchesSignal(int signal) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (!status.open(QIODevice::ReadOnly))
            return true;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
        return true;
    }

    bool ended()
    {
        if (m_status)
            return true;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_status = status;
            return true;
        }
        return false;
    }

    long cpuTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLong() + fields.value(12).toLong();
    }

    double statusField(const char* name) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().split(' ').value(0).toDouble();
        }
        return 0;
    }

    Home m_home;
    pid_t m_pid = -1;
    double m_started = 0;
    std::optional<int> m_status;
    bool m_quitCaught = true;
};

inline QString describe(int status)
{
    if (WIFEXITED(status))
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return QStringLiteral("signal %1").arg(WTERMSIG(status));
    return QStringLiteral("status %1").arg(status);
}

inline bool isCrash(int status)
{
    if (WIFSIGNALED(status))
        return WTERMSIG(status) != SIGTERM && WTERMSIG(status) != SIGKILL && WTERMSIG(status) != SIGINT;
    // AddressSanitizer and UBSan end with 1 after their report.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

inline double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

} // namespace ProgramRuns

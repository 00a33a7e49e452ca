#include "bridge/ProcessRunner.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>

#include <algorithm>
#include <coroutine>
#include <optional>

namespace {

constexpr qsizetype kErrorTail = 300; // characters (code points) of error output shown

// Keeps the last `limit` bytes, never starting inside a UTF-8 sequence.
void appendBounded(QByteArray& buffer, const QByteArray& chunk, qsizetype limit)
{
    buffer.append(chunk);
    if (buffer.size() <= limit)
        return;
    qsizetype cut = buffer.size() - limit;
    while (cut < buffer.size() && (static_cast<uchar>(buffer[cut]) & 0xC0) == 0x80)
        ++cut;
    buffer.remove(0, cut);
}

QString decodedOrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// The last `count` characters, counted in code points so a character outside the BMP is never split.
QString lastCodePoints(const QString& text, qsizetype count)
{
    qsizetype start = text.size();
    for (qsizetype taken = 0; taken < count && start > 0; ++taken) {
        --start;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
            --start;
    }
    return text.mid(start);
}

// One child process and the caller waiting for it. It outlives the wait when the time-out answered
// first, until the child is gone and reaped, then deletes itself. Parented to the application, so a
// child still running when the program ends is killed then.
class ProcessRun : public QObject {
public:
    using Outcome = ProcessRunner::Outcome;

    explicit ProcessRun(Scheduler& scheduler)
        : QObject(QCoreApplication::instance())
        , m_scheduler(&scheduler)
    {
        connect(&m_process, &QProcess::readyReadStandardOutput, this,
            [this] { appendBounded(m_output, m_process.readAllStandardOutput(), ProcessRunner::kOutputLimit); });
        connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { appendBounded(m_error, m_process.readAllStandardError(), ProcessRunner::kOutputLimit); });
        connect(&m_process, &QProcess::finished, this, &ProcessRun::ended);
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            cancelTimers();
            deliver(Outcome::failure(ProcessRunner::kLaunchFailed,
                QCoreApplication::translate("ProcessRunner", "Lancement impossible : %1")
                    .arg(m_process.errorString())));
            deleteLater();
        });
    }

    void start(const QString& program, const QStringList& arguments, const QHash<QString, QString>& environment,
        double timeoutSeconds)
    {
        QProcessEnvironment merged = QProcessEnvironment::systemEnvironment();
        for (auto it = environment.constBegin(); it != environment.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        m_process.setProcessEnvironment(merged);
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QIODevice::ReadOnly);
        if (m_result)
            return; // the launch failed
        const auto timeout = std::chrono::milliseconds(static_cast<qint64>(std::max(0.0, timeoutSeconds) * 1000));
        const QString message = QCoreApplication::translate("ProcessRunner", "Resolve n'a pas répondu en %1 s.")
                                    .arg(static_cast<qint64>(timeoutSeconds));
        m_timeoutTask = m_scheduler->schedule(timeout, [self = QPointer(this), message] {
            if (self)
                self->timedOut(message);
        });
    }

    // The program ends with the child still running: the child goes with the process, and nothing is
    // delivered, since the caller waiting for it has gone before (the finished signal of a QProcess that
    // is being destroyed would otherwise reach this half-destroyed run and resume a dead coroutine).
    ~ProcessRun() override
    {
        disconnect(&m_process, nullptr, this, nullptr);
        m_waiter = nullptr;
    }

    // The runner goes (the state that owns it, a test's fixture) while the child still runs: its timers
    // are cancelled now, while their scheduler exists, and nobody is resumed when the child ends. The
    // child is still reaped, and killed with the process if it outlives the program.
    void detach()
    {
        cancelTimers();
        m_scheduler = nullptr;
        m_waiter = nullptr;
    }

    bool hasResult() const { return m_result.has_value(); }
    Outcome result() const { return *m_result; }
    void setWaiter(std::coroutine_handle<> waiter) { m_waiter = waiter; }

private:
    void deliver(const Outcome& outcome)
    {
        if (m_result)
            return;
        m_result = outcome;
        if (auto waiter = std::exchange(m_waiter, nullptr))
            waiter.resume();
    }

    void timedOut(const QString& message)
    {
        m_timeoutTask = 0;
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_killTask = m_scheduler->schedule(ProcessRunner::kKillDelay, [self = QPointer(this)] {
            if (self) {
                self->m_killTask = 0;
                self->m_process.kill();
            }
        });
        deliver(Outcome::failure(ProcessRunner::kTimedOut, message));
    }

    void cancelTimers()
    {
        for (Scheduler::TimerId* task : { &m_timeoutTask, &m_killTask }) {
            if (*task != 0 && m_scheduler)
                m_scheduler->cancel(std::exchange(*task, 0));
        }
    }

    void ended(int exitCode, QProcess::ExitStatus)
    {
        cancelTimers();
        appendBounded(m_output, m_process.readAllStandardOutput(), ProcessRunner::kOutputLimit);
        appendBounded(m_error, m_process.readAllStandardError(), ProcessRunner::kOutputLimit);
        deleteLater();
        deliver(ProcessRunner::outcome(m_output, m_error, exitCode));
    }

    Scheduler* m_scheduler; // null once the runner has gone
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_error;
    std::optional<Outcome> m_result;
    std::coroutine_handle<> m_waiter;
    Scheduler::TimerId m_timeoutTask = 0;
    Scheduler::TimerId m_killTask = 0;
};

struct OutcomeAwaiter {
    ProcessRun* run;
    bool await_ready() const { return run->hasResult(); }
    void await_suspend(std::coroutine_handle<> waiter) { run->setWaiter(waiter); }
    ProcessRunner::Outcome await_resume() const { return run->result(); }
};

} // namespace

QCoro::Task<ProcessRunner::Outcome> ProcessRunner::run(
    QString program, QStringList arguments, QHash<QString, QString> environment, double timeoutSeconds)
{
    // Deleted by itself once the child has ended (or failed to start): after the outcome is taken, since
    // deleteLater waits for the event loop.
    auto* run = new ProcessRun(m_scheduler);
    m_runs.removeAll(nullptr);
    m_runs.append(run);
    run->start(program, arguments, environment, timeoutSeconds);
    co_return co_await OutcomeAwaiter { run };
}

ProcessRunner::~ProcessRunner()
{
    for (const QPointer<QObject>& run : std::as_const(m_runs)) {
        if (run)
            static_cast<ProcessRun*>(run.data())->detach();
    }
}

ProcessRunner::Outcome ProcessRunner::outcome(const QByteArray& output, const QByteArray& error, int status)
{
    const QString text = decodedOrEmpty(output);
    static const QString kOk = QStringLiteral("OK|");
    static const QString kErr = QStringLiteral("ERR|");
    if (text.contains(kOk) || text.contains(kErr)) {
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->startsWith(kOk) || line->startsWith(kErr))
                return Outcome::success(*line);
        }
        return Outcome::success(text);
    }
    const QString trimmedError = decodedOrEmpty(error).trimmed();
    if (!trimmedError.isEmpty())
        return Outcome::failure(status, lastCodePoints(trimmedError, kErrorTail));
    return Outcome::failure(
        status, QCoreApplication::translate("ProcessRunner", "Le script Resolve n'a rien renvoyé."));
}

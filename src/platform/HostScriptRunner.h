#pragma once

#include <QString>

// What running a host script answers: its result as text, or the error it raised with its number.
// Negative numbers below the system's own are the program's (-1: a source that is not a script, or an
// error without a number; -2: a time-out).
class HostScriptOutcome {
public:
    // An empty failure, for containers that need a default.
    HostScriptOutcome()
        : HostScriptOutcome(false, -1, QString())
    {
    }
    static HostScriptOutcome success(const QString& text) { return HostScriptOutcome(true, 0, text); }
    static HostScriptOutcome failure(int code, const QString& message)
    {
        return HostScriptOutcome(false, code, message);
    }

    bool isSuccess() const { return m_success; }
    // The result text of a success.
    const QString& text() const { return m_text; }
    // The error number and message of a failure.
    int code() const { return m_code; }
    const QString& message() const { return m_text; }

    bool operator==(const HostScriptOutcome& other) const = default;

private:
    HostScriptOutcome(bool success, int code, const QString& text)
        : m_success(success)
        , m_code(code)
        , m_text(text)
    {
    }

    bool m_success;
    int m_code;
    QString m_text;
};

// Sends one script to a host application and waits for its answer, synchronously: the caller runs it
// on the host-script queue (AppleEventRunner), never on the main thread. With `list` the result is a
// list whose texts are joined with line feeds.
class HostScriptRunner {
public:
    virtual ~HostScriptRunner() = default;
    virtual HostScriptOutcome run(const QString& source, bool list) = 0;
};

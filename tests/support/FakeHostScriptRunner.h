#pragma once

#include "platform/HostScriptRunner.h"

#include <QList>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <utility>

// Answers host scripts by table and records them. A rule matches a source that contains its needle; the
// first matching rule answers with its next outcome (its last one once the others are used). Without a
// matching rule the default answers. While blocked, a run waits (on the runner's worker thread) until
// release(). Thread-safe.
class FakeHostScriptRunner final : public HostScriptRunner {
public:
    void reply(const QString& needle, QList<HostScriptOutcome> outcomes);
    void setDefault(const HostScriptOutcome& outcome);

    QStringList sources() const;
    QList<bool> listFlags() const;
    // Runs that have begun, including one waiting while blocked.
    int started() const;

    void block();
    void release();

    HostScriptOutcome run(const QString& source, bool list) override;

private:
    struct Rule {
        QString needle;
        QList<HostScriptOutcome> outcomes;
        qsizetype used = 0;
    };
    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QList<Rule> m_rules;
    HostScriptOutcome m_default = HostScriptOutcome::success(QStringLiteral("OK|1"));
    QStringList m_sources;
    QList<bool> m_listFlags;
    int m_started = 0;
    bool m_blocked = false;
};

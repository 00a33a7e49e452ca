/*
 * Every member takes m_mutex, so tests can set rules and read the records while runs go on other
 * threads.
 */
#include "FakeHostScriptRunner.h"

void FakeHostScriptRunner::reply(const QString& needle, QList<HostScriptOutcome> outcomes)
{
    std::lock_guard lock(m_mutex);
    m_rules.append({ needle, std::move(outcomes), 0 });
}

void FakeHostScriptRunner::setDefault(const HostScriptOutcome& outcome)
{
    std::lock_guard lock(m_mutex);
    m_default = outcome;
}

QStringList FakeHostScriptRunner::sources() const
{
    std::lock_guard lock(m_mutex);
    return m_sources;
}

QList<bool> FakeHostScriptRunner::listFlags() const
{
    std::lock_guard lock(m_mutex);
    return m_listFlags;
}

int FakeHostScriptRunner::started() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

void FakeHostScriptRunner::block()
{
    std::lock_guard lock(m_mutex);
    m_blocked = true;
}

void FakeHostScriptRunner::release()
{
    {
        std::lock_guard lock(m_mutex);
        m_blocked = false;
    }
    // Notified after the lock is dropped, so woken runs can take it at once.
    m_released.notify_all();
}

HostScriptOutcome FakeHostScriptRunner::run(const QString& source, bool list)
{
    std::unique_lock lock(m_mutex);
    // Counted before the wait, so started() includes a blocked run. The wait drops the mutex so
    // release() can get in, and the source is recorded only once the run goes on.
    ++m_started;
    m_released.wait(lock, [this] { return !m_blocked; });
    m_sources.append(source);
    m_listFlags.append(list);
    for (Rule& rule : m_rules) {
        if (!source.contains(rule.needle) || rule.outcomes.isEmpty())
            continue;
        // Outcomes [A, B] answer A, then B, then B for every later match. A rule without outcomes
        // is passed over, so a later rule may answer.
        const qsizetype index = std::min(rule.used, rule.outcomes.size() - 1);
        ++rule.used;
        return rule.outcomes[index];
    }
    return m_default;
}

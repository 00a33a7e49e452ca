/*
 * Both calls record their paths and go through answer(). It may wait for release(), then applies
 * each path it does not refuse to the registered set.
 */
#include "FakeFontRegistry.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

QCoro::Task<QList<FontRegistry::Error>> FakeFontRegistry::registerFiles(QStringList paths)
{
    registerCalls.append(paths);
    return answer(std::move(paths), true);
}

QCoro::Task<QList<FontRegistry::Error>> FakeFontRegistry::unregisterFiles(QStringList paths)
{
    unregisterCalls.append(paths);
    return answer(std::move(paths), false);
}

void FakeFontRegistry::release()
{
    // Cleared before the signal, so calls woken by it, and any later call, do not wait again.
    m_holding = false;
    emit released();
}

QCoro::Task<QList<FontRegistry::Error>> FakeFontRegistry::answer(QStringList paths, bool registering)
{
    ++inFlight;
    // maxInFlight keeps the most calls ever in answer() at once, so a test can see whether
    // registrations overlapped.
    maxInFlight = std::max(maxInFlight, inFlight);
    if (m_holding)
        co_await qCoro(this, &FakeFontRegistry::released);
    --inFlight;
    QList<Error> errors;
    for (const QString& path : std::as_const(paths)) {
        if (m_refusals.contains(path)) {
            errors.append({ path, m_refusals.value(path) });
            continue;
        }
        if (registering)
            registered.insert(path);
        else
            registered.remove(path);
    }
    co_return errors;
}

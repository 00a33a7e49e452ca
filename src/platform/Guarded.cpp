/*
 * reasonOf turns a thrown exception into text, unwrapping QUnhandledException recursively. An
 * InjectedFailure stores one owner class name under a mutex for as long as it lives, and
 * failIfInjected, called by work on any thread, throws when that name matches its owner.
 * noteFailure logs the reason and returns it as a Failure.
 */
#include "platform/Guarded.h"

#include <QByteArray>
#include <QException>
#include <QtGlobal>

#include <mutex>
#include <stdexcept>

namespace Guarded {

namespace {

std::mutex g_injectedMutex;
QByteArray g_injectedOwner;

} // namespace

QString reasonOf(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            return reasonOf(wrapped.exception());
        return QStringLiteral("unknown exception");
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

InjectedFailure::InjectedFailure(const char* ownerClass)
{
    const std::lock_guard lock(g_injectedMutex);
    // A second live instance overwrites the name, and destroying either one clears it.
    g_injectedOwner = ownerClass;
}

InjectedFailure::~InjectedFailure()
{
    const std::lock_guard lock(g_injectedMutex);
    g_injectedOwner.clear();
}

namespace detail {

Failure noteFailure(const char* owner, std::exception_ptr failure)
{
    Failure said { reasonOf(std::move(failure)) };
    qWarning("Background work of %s failed: %s", owner, qUtf8Printable(said.reason));
    return said;
}

void failIfInjected(const char* owner)
{
    const std::lock_guard lock(g_injectedMutex);
    // The comparison is by content against the C string.
    if (!g_injectedOwner.isEmpty() && g_injectedOwner == owner)
        throw std::runtime_error("injected failure");
}

} // namespace detail

} // namespace Guarded

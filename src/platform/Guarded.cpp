#include "platform/Guarded.h"

#include <QException>
#include <QtGlobal>

namespace Guarded::detail {

namespace {

// What an exception says; the pool wraps one that is not a QException, so the wrapped one is asked.
QByteArray describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QUnhandledException& wrapped) {
        if (wrapped.exception())
            return describe(wrapped.exception());
        return QByteArrayLiteral("unknown exception");
    } catch (const std::exception& error) {
        return QByteArray(error.what());
    } catch (...) {
        return QByteArrayLiteral("unknown exception");
    }
}

} // namespace

void logFailure(const char* owner, std::exception_ptr failure)
{
    qWarning("Background work of %s failed: %s", owner, describe(std::move(failure)).constData());
}

} // namespace Guarded::detail

#include "platform/FileManager.h"

#include "platform/DesktopLaunch.h"

#include <QCoro/QCoroDBusPendingCall>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

// A file manager that D-Bus starts on demand takes a moment; one that does not answer in this time
// is not waited for.
constexpr int kShowItemsTimeoutMs = 10000;

} // namespace

namespace FileManager {

QCoro::Task<bool> reveal(QString path)
{
    const QString cleaned = QDir::cleanPath(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("ShowItems"));
        call << QStringList { QUrl::fromLocalFile(cleaned).toString() } << QString();
        // Asynchronous, so a slow or absent file manager never holds the interface up.
        const QDBusMessage reply = co_await bus.asyncCall(call, kShowItemsTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            co_return true;
    }
    co_return co_await DesktopLaunch::open(QUrl::fromLocalFile(QFileInfo(cleaned).absolutePath()));
}

} // namespace FileManager

#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace {

constexpr int kConnectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& folder, const QString& name, QObject* parent)
    : QObject(parent)
    , m_lockPath(folder + QLatin1Char('/') + name + QStringLiteral(".lock"))
    , m_socketPath(folder + QLatin1Char('/') + name + QStringLiteral(".socket"))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_lock && m_lock->isLocked())
        return true;
    Paths::ensureFolder(m_lockPath.section(QLatin1Char('/'), 0, -2));
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    // Stale only when its process is gone, however long the first instance has been running.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError)
            return true;
        askRunningInstance();
        return false;
    }
    // A socket file left by a program that died would make listening fail.
    QLocalServer::removeServer(m_socketPath);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Only the user's own programs can reach the socket: any connection is a request for the window.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit activationRequested();
        }
    });
    if (!m_server->listen(m_socketPath))
        qWarning("Later launches cannot reach this one: %s", qPrintable(m_server->errorString()));
    return true;
}

void SingleInstance::askRunningInstance() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(kConnectTimeoutMs))
        socket.disconnectFromServer();
}

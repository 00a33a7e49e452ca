#include "platform/SingleInstance.h"

#include "platform/DataFile.h"
#include "platform/Paths.h"
#include "platform/ProcessTable.h"
#include "platform/SystemError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxRecordBytes = 4096;
// A launch that finds a stale lock removes it and tries again; a rival doing the same at that moment may
// win once or twice, not for ever.
constexpr int kAttempts = 4;
constexpr std::chrono::milliseconds kAskAgainAfter { 250 };
const QByteArray kAnswer = QByteArrayLiteral("raised\n");

// One socket per data folder, so two data folders sharing a runtime folder never take each other's.
QString socketName(const QString& dataFolder)
{
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(dataFolder), QCryptographicHash::Sha1);
    return QStringLiteral("glyphora-") + QString::fromLatin1(digest.toHex().left(12)) + QStringLiteral(".socket");
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketFolder, QObject* parent)
    : SingleInstance(dataFolder, socketFolder, Options {}, parent)
{
}

SingleInstance::SingleInstance(const QString& dataFolder, const QString& socketFolder, Options options, QObject* parent)
    : QObject(parent)
    , m_dataFolder(dataFolder)
    , m_socketFolder(socketFolder)
    , m_options(std::move(options))
    , m_lockPath(dataFolder + QStringLiteral("/Glyphora.lock"))
{
    if (!m_options.executableOf)
        m_options.executableOf = &ProcessTable::executable;
    if (!m_options.pause)
        m_options.pause = [this](std::chrono::milliseconds duration) { pauseAbandonably(duration); };
}

void SingleInstance::abandon()
{
    m_abandoned = true;
    if (m_waiting)
        m_waiting->quit();
}

void SingleInstance::pauseAbandonably(std::chrono::milliseconds duration)
{
    if (m_abandoned)
        return;
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    m_waiting = &loop;
    loop.exec();
    m_waiting = nullptr;
}

SingleInstance::~SingleInstance()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

SingleInstance::Claim SingleInstance::claim()
{
    if (m_server)
        return { Claim::Outcome::claimed, {} };
    const auto unguarded = [this](const QString& reason) {
        return Claim { Claim::Outcome::unguarded,
            tr("Glyphora ne peut pas prendre son verrou « %1 » (%2) : un deuxième Glyphora ouvert sur la même "
               "bibliothèque ne serait pas remarqué.")
                .arg(m_lockPath, reason) };
    };
    if (!Paths::ensureFolder(m_dataFolder))
        return unguarded(tr("le dossier ne peut pas être créé"));

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        QString failure;
        switch (tryLock(failure)) {
        case Attempt::claimed:
            listen();
            return { Claim::Outcome::claimed, {} };
        case Attempt::failed:
            return unguarded(failure);
        case Attempt::retry:
            continue;
        case Attempt::held:
            break;
        }
        const int held = std::exchange(m_descriptor, -1);
        qint64 holder = 0;
        switch (askHolder(held, holder)) {
        case Holder::answered:
            ::close(held);
            return { Claim::Outcome::raised, {} };
        case Holder::abandoned:
            ::close(held);
            return { Claim::Outcome::abandoned, {} };
        case Holder::unresponsive:
            ::close(held);
            return { Claim::Outcome::unresponsive,
                tr("Glyphora est déjà ouvert sur cette bibliothèque (processus %1), mais ne répond pas. Attendez "
                   "qu'il réponde ou fermez-le, puis relancez Glyphora. Il tient le verrou « %2 ».")
                    .arg(QString::number(holder), m_lockPath) };
        case Holder::stale:
            break;
        }
        // Held by something that is not a Glyphora of this user: the name goes to a fresh file, unless a
        // rival has replaced it meanwhile.
        struct stat opened { };
        struct stat named { };
        const QByteArray path = QFile::encodeName(m_lockPath);
        if (::fstat(held, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(opened, named))
            ::unlink(path.constData());
        ::close(held);
    }
    return unguarded(tr("d'autres lancements le prennent en même temps"));
}

SingleInstance::Attempt SingleInstance::tryLock(QString& failure)
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Never blocks and never follows a link: a FIFO, a socket, a folder or a link at the name is moved
    // aside unread.
    int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    bool regular = false;
    if (descriptor >= 0) {
        struct stat info { };
        regular = ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
        if (!regular) {
            ::close(descriptor);
            descriptor = -1;
        }
    } else if (errno != EISDIR && errno != ELOOP && errno != ENXIO && errno != EWOULDBLOCK && errno != ETXTBSY) {
        failure = systemErrorText(errno);
        return Attempt::failed;
    }
    if (!regular) {
        if (DataFile::keepAside(m_lockPath, QStringLiteral("unusable")))
            return Attempt::retry;
        failure = tr("autre chose qu'un fichier porte ce nom et ne peut pas être mis de côté");
        return Attempt::failed;
    }

    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EWOULDBLOCK) {
            m_descriptor = descriptor;
            return Attempt::held;
        }
        ::close(descriptor);
        failure = systemErrorText(error);
        return Attempt::failed;
    }
    // A rival that removed a stale lock may have put a new file at the name between our open and our lock.
    struct stat opened { };
    struct stat named { };
    if (::fstat(descriptor, &opened) != 0 || ::lstat(path.constData(), &named) != 0 || !sameFile(opened, named)) {
        ::close(descriptor);
        return Attempt::retry;
    }
    m_descriptor = descriptor;
    return Attempt::claimed;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Only the user's own programs can reach the socket: any connection is a request for the window.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(kAnswer);
            socket->disconnectFromServer();
            emit activationRequested();
        }
    });
    QStringList folders;
    if (!m_socketFolder.isEmpty())
        folders.append(m_socketFolder);
    if (!folders.contains(m_dataFolder))
        folders.append(m_dataFolder);
    for (const QString& folder : std::as_const(folders)) {
        const QString path = folder + QLatin1Char('/') + socketName(m_dataFolder);
        // A socket file left by a program that died would make listening fail; the lock says it is ours.
        QLocalServer::removeServer(path);
        if (Paths::ensureFolder(folder) && m_server->listen(path)) {
            m_listeningOn = path;
            break;
        }
    }
    // Later launches find the socket here, whatever their own runtime folder. Without one they can only
    // say that Glyphora runs.
    const QByteArray record = QByteArray::number(QCoreApplication::applicationPid()) + "\nGlyphora\n"
        + QFile::encodeName(m_listeningOn) + '\n';
    if (::ftruncate(m_descriptor, 0) == 0 && ::pwrite(m_descriptor, record.constData(), record.size(), 0) < 0)
        qWarning("Glyphora: cannot write %s", qPrintable(m_lockPath));
}

QString SingleInstance::recordedSocket(int descriptor) const
{
    QByteArray record(kMaxRecordBytes, Qt::Uninitialized);
    const ssize_t count = ::pread(descriptor, record.data(), record.size(), 0);
    record.truncate(std::max<ssize_t>(0, count));
    const QString recorded = QFile::decodeName(record.split('\n').value(2));
    if (!recorded.isEmpty() && QFileInfo(recorded).isAbsolute())
        return recorded;
    return (m_socketFolder.isEmpty() ? m_dataFolder : m_socketFolder) + QLatin1Char('/') + socketName(m_dataFolder);
}

SingleInstance::Holder SingleInstance::askHolder(int descriptor, qint64& holderPid)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (m_abandoned)
            return Holder::abandoned;
        // Read again each time: a holder that has just started writes where it listens once it does.
        if (askForWindow(recordedSocket(descriptor)))
            return Holder::answered;
        if (m_abandoned)
            return Holder::abandoned;
        const std::optional<qint64> holder = holderOf(descriptor);
        if (!holder || !isLiveGlyphora(*holder))
            return Holder::stale;
        holderPid = *holder;
        if (std::chrono::milliseconds(waited.elapsed()) >= m_options.startupGrace)
            return Holder::unresponsive;
        m_options.pause(kAskAgainAfter);
    }
}

bool SingleInstance::askForWindow(const QString& socketPath)
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray answer;
    bool answered = false;
    bool over = false;
    const auto finish = [&] {
        over = true;
        loop.quit();
    };
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        answer += socket.readAll();
        if (answer.startsWith(kAnswer)) {
            answered = true;
            finish();
        }
    });
    connect(&socket, &QLocalSocket::errorOccurred, &loop, finish);
    connect(&socket, &QLocalSocket::disconnected, &loop, finish);
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, finish);
    timer.start(static_cast<int>(m_options.answerTimeout.count()));
    socket.connectToServer(socketPath);
    // The wait runs the event loop, so an instance of this same process (the tests') can answer, and a
    // quit signal can abandon it.
    if (!over) {
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
    }
    socket.abort();
    return answered;
}

std::optional<qint64> SingleInstance::holderOf(int descriptor) const
{
    struct stat info { };
    if (::fstat(descriptor, &info) != 0)
        return std::nullopt;
    // "1: FLOCK  ADVISORY  WRITE 4242 08:02:131 0 EOF"; waiting locks carry "->" after the number.
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(info.st_ino));
    // Read whole: the file reports a size of 0, so atEnd() would stop before the first line.
    const QList<QByteArray> lines = locks.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK" || !fields.at(5).endsWith(inode))
            continue;
        bool ok = false;
        const qint64 pid = fields.at(4).toLongLong(&ok);
        if (ok && pid > 0)
            return pid;
    }
    return std::nullopt;
}

bool SingleInstance::isLiveGlyphora(qint64 pid) const
{
    if (pid == QCoreApplication::applicationPid())
        return true;
    std::optional<QString> executable = m_options.executableOf(pid);
    if (!executable)
        return false;
    // An executable replaced by an update is still the program.
    executable->remove(QStringLiteral(" (deleted)"));
    return QFileInfo(*executable).fileName() == QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

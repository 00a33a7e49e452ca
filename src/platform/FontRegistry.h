#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Makes font files available, or withdraws them, at one scope (every application of the user, or this
// process only). Operations are awaited on the main thread and answer the files that failed, each with
// a French description the user may see; an empty answer means every file succeeded.
class FontRegistry {
public:
    struct Error {
        // notRegistered: an unregistration found nothing registered for the path, so it is not registered
        // now either; failed: the file's state did not change.
        enum class Kind { failed, notRegistered };

        QString path;
        QString description;
        Kind kind = Kind::failed;

        bool operator==(const Error& other) const = default;
    };

    virtual ~FontRegistry() = default;

    // Paths are taken by value: the caller's list may be gone when the work resumes.
    virtual QCoro::Task<QList<Error>> registerFiles(QStringList paths) = 0;
    virtual QCoro::Task<QList<Error>> unregisterFiles(QStringList paths) = 0;
    // Makes again the registrations of the given registered files that changed since they were made (a
    // font replaced in place), so that the programs that cached what they read of them read them afresh;
    // the others are left as they are. Nothing to do for a registry whose users read the files each time.
    virtual QCoro::Task<QList<Error>> renewChangedFiles(QStringList paths)
    {
        Q_UNUSED(paths);
        co_return QList<Error> {};
    }
    // The files registered at this scope as the registry finds them now, whether or not they exist;
    // nothing when it keeps no registrations across launches or cannot tell.
    virtual QCoro::Task<std::optional<QStringList>> registeredFiles() { co_return std::nullopt; }
    // When the registrations kept across launches last changed, in nanoseconds since the epoch; nothing
    // when the registry keeps none or holds none now.
    virtual QCoro::Task<std::optional<qint64>> registrationsChangedAt() { co_return std::nullopt; }
};

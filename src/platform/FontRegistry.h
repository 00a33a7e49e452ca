#pragma once

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

// Makes font files available, or withdraws them, at one scope (every application of the user, or this
// process only). Operations are awaited on the main thread and answer the files that failed, each with
// a French description the user may see; an empty answer means every file succeeded.
class FontRegistry {
public:
    struct Error {
        QString path;
        QString description;

        bool operator==(const Error& other) const = default;
    };

    virtual ~FontRegistry() = default;

    // Paths are taken by value: the caller's list may be gone when the work resumes.
    virtual QCoro::Task<QList<Error>> registerFiles(QStringList paths) = 0;
    virtual QCoro::Task<QList<Error>> unregisterFiles(QStringList paths) = 0;
};

#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One watched folder. Lists and selections identify it by id: a random upper-case UUID text, or
// "managed-library" for the managed library's entry. Equality and hashing cover all four fields, texts
// compared as canonically equivalent.
struct WatchedFolder {
    static constexpr auto kManagedLibraryId = "managed-library";

    QString id;
    QString path;
    bool autoActivate = false;
    bool isManagedLibrary = false;

    bool operator==(const WatchedFolder& other) const;

    // Keys "autoActivate", "id", "isManagedLibrary", "path"; all four are required when reading.
    QJsonObject toJson() const;
    static std::optional<WatchedFolder> fromJson(const QJsonValue& value);
};

size_t qHash(const WatchedFolder& folder, size_t seed = 0);

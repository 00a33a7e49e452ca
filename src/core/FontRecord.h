#pragma once

#include "core/FontClass.h"
#include "platform/FileStamp.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One indexed font face. The field order is binding: it is the order of the JSON keys and of the
// columns of the index's `fonts` table, and equality and hashing walk the fields in it.
struct FontRecord {
    QString postScriptName;
    QString family;
    QString style;
    QString filePath; // "" when the face has no file
    double mtime = 0; // seconds since 1970 UTC
    qint64 fileSize = 0;
    double weight = 0; // -1 … 1, 0 regular
    double width = 0; // -1 … 1, 0 normal
    double slant = 0;
    quint32 symbolicTraits = 0;
    bool isVariable = false;
    bool isMonospace = false;
    bool isColor = false;
    bool isItalic = false;
    double xHeightRatio = 0;
    double capHeightRatio = 0;
    qint64 glyphCount = 0;
    FontClass classification = FontClass::unknown;
    quint64 scriptMask = 0;
    std::optional<QString> version;
    std::optional<QString> foundry;
    std::optional<QString> designer;
    std::optional<QString> licenseURL;
    std::optional<QString> copyrightNotice;
    quint16 fsType = 0;
    // Last, as the column a later version added: a record stored before it reads 0 (not known).
    quint64 fileInode = 0;

    const QString& id() const { return postScriptName; }

    // 100, 200, … 900 from the weight trait.
    int cssWeight() const;
    // The version of its file the record was read from.
    FileStamp fileStamp() const { return { fileSize, mtime, fileInode }; }
    EmbeddingRights embeddingRights() const { return EmbeddingRightsInfo::fromFsType(fsType); }

    bool operator==(const FontRecord& other) const = default;

    QJsonObject toJson() const;
    // Nothing when a required key is missing or has the wrong type.
    static std::optional<FontRecord> fromJson(const QJsonObject& object);
};

size_t qHash(const FontRecord& record, size_t seed = 0);

// The Boolean fields a face list can be asked about ("does any face have it?").
using FontRecordFlag = bool FontRecord::*;
bool containsFlag(const QList<FontRecord>& records, FontRecordFlag flag);

#pragma once

// Shared by the Google Fonts tests: readable values and small builders of metadata documents.
#include "google/GoogleFontFamily.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace google_test {

// A metadata document listing these family objects.
inline QByteArray metadata(const QJsonArray& families)
{
    return QJsonDocument(QJsonObject { { QStringLiteral("familyMetadataList"), families } }).toJson();
}

// A family object with a name and the given variants.
inline QJsonObject familyObject(const QString& name, const QStringList& variants = { QStringLiteral("400") })
{
    QJsonObject fonts;
    for (const QString& variant : variants)
        fonts.insert(variant, QJsonObject { { QStringLiteral("thickness"), 4 } });
    return QJsonObject { { QStringLiteral("family"), name }, { QStringLiteral("fonts"), fonts },
        { QStringLiteral("category"), QStringLiteral("Sans Serif") }, { QStringLiteral("popularity"), 3 } };
}

inline GoogleFontFamily family(const QString& name, const QStringList& variants = { QStringLiteral("400") })
{
    GoogleFontFamily result;
    result.family = name;
    result.variants = variants;
    return result;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace google_test

#pragma once

#include <QCoreApplication>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// One Google Fonts family as the catalogue describes it. A plain value; `family` is its identity, and
// every lookup of a Google family (installed set, install progress and errors, comparison, selection,
// preview fonts) is keyed by it. Equality and hashing walk every field in declaration order.
struct GoogleFontFamily {
    Q_DECLARE_TR_FUNCTIONS(GoogleFontFamily)

public:
    static constexpr qint64 kUnranked = std::numeric_limits<qint64>::max();

    QString family;
    std::optional<QString> displayName;
    QString category; // "Sans Serif", "Serif", "Display", "Handwriting", "Monospace" or any other text
    qint64 popularity = kUnranked; // rank, smaller first
    qint64 trending = kUnranked;
    QString dateAdded; // as the metadata writes it
    QStringList designers;
    QStringList variants; // "400", "700i", ... in weight order, each upright before its italic
    bool isVariable = false;
    bool isNoto = false;

    const QString& id() const { return family; }
    // The name shown to the user: the display name when there is a non-empty one, else the family.
    const QString& shownName() const;
    // The axis part of a CSS API request for a family without a regular upright style: the upright weight
    // nearest 400 ("wght@300"), else the italic one ("ital,wght@1,400"); nothing when "400" is a variant or
    // no variant is a plain number.
    std::optional<QString> cssStyleSpec() const;
    // The category in the interface language; an unknown category as it stands.
    QString categoryLabel() const;

    bool operator==(const GoogleFontFamily& other) const = default;

    // The form of the local catalogue cache: all ten keys (displayName only when present).
    QJsonObject toJson() const;
    // Every key but displayName is required with its JSON type; nothing otherwise.
    static std::optional<GoogleFontFamily> fromJson(const QJsonValue& value);
};

size_t qHash(const GoogleFontFamily& family, size_t seed = 0);

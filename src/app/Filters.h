#pragma once

#include "core/FontClass.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>
#include <set>

// The browser's filter set: the search text and every filter of the filter bar and its popovers.
// Smart collections keep one as compact JSON with exactly the twelve field names as keys.
struct Filters {
    struct WeightRange {
        qint64 lower = 100;
        qint64 upper = 900;
        bool operator==(const WeightRange& other) const = default;
    };

    QString search;
    std::set<FontClass> classes; // empty keeps every class
    bool onlyVariable = false;
    bool onlyMonospace = false;
    bool onlyColor = false;
    bool onlyItalic = false;
    bool hideItalic = false;
    quint64 languageBits = 0; // bit i = row i of the coverage table
    WeightRange weightRange;
    bool riskyLicenseOnly = false;
    QString requiredGlyphs;
    QSet<QString> tags;

    // False exactly for a value equal to Filters(). Texts are not trimmed: a lone space is a search.
    bool isActive() const;

    // Field by field; texts and tags by canonical equivalence.
    bool operator==(const Filters& other) const;

    // Compact JSON, every key written, fields in declaration order.
    QByteArray toJson() const;
    // Nothing when the text is not one object or a known key holds a value of the wrong type, a class
    // outside 0 to 7, or a weight range whose lower bound exceeds its upper bound. Missing and null keys
    // take their defaults; unknown keys are ignored.
    static std::optional<Filters> fromJson(const QByteArray& json);

    // One readable line for a filter set ("Aucun critère" when nothing is set).
    static QString summary(const Filters& filters);
};

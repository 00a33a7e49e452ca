#pragma once

#include "adobe/AdobeFontFamily.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the Adobe Fonts pane lists of the loaded families, and the counts of its header.
class AdobeFilter {
    Q_DECLARE_TR_FUNCTIONS(AdobeFilter)

public:
    // Which families are listed, in the picker's order.
    enum class Scope { active, inactive, all };

    static QList<Scope> allScopes();
    static QString rawValue(Scope scope);
    // Exactly one of the raw texts; nothing otherwise.
    static std::optional<Scope> scopeFromRawValue(const QString& rawValue);
    static QString label(Scope scope);
    static bool passes(Scope scope, const AdobeFontFamily& family);

    // The families, in their order, that pass the scope and whose name contains the filter text, both
    // folded (case and accents ignored). The filter is not trimmed: a leading space is searched for.
    static QList<AdobeFontFamily> shown(const QList<AdobeFontFamily>& families, Scope scope, const QString& filterText);

    struct Counts {
        qint64 activeFonts = 0; // fonts active on this computer
        qint64 activeFamilies = 0; // families with at least one
        qint64 knownFonts = 0; // every font of the list
        qint64 shadowedFonts = 0; // active fonts hidden by another copy
        bool operator==(const Counts&) const = default;
    };
    // Over all the families, whatever the scope and filter; the shadowed fonts of a family come from the
    // caller (they depend on the indexed faces).
    static Counts counts(
        const QList<AdobeFontFamily>& families, const std::function<qsizetype(const AdobeFontFamily&)>& shadowedCount);
};

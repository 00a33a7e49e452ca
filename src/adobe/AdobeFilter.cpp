/*
 * Maps each listing scope to its stored text and its translated label, decides which families a
 * scope admits, and builds the pane's list and header counts from a family list. shown() runs each
 * family through passes() and a folded name match, keeping list order, while counts() sums over
 * every family whatever the scope.
 */
#include "adobe/AdobeFilter.h"

#include "platform/Text.h"

QList<AdobeFilter::Scope> AdobeFilter::allScopes()
{
    return { Scope::active, Scope::inactive, Scope::all };
}

QString AdobeFilter::rawValue(Scope scope)
{
    // `all` leaves the switch and takes the final return, as does any value outside the enum.
    switch (scope) {
    case Scope::active:
        return QStringLiteral("active");
    case Scope::inactive:
        return QStringLiteral("inactive");
    case Scope::all:
        break;
    }
    return QStringLiteral("all");
}

std::optional<AdobeFilter::Scope> AdobeFilter::scopeFromRawValue(const QString& rawValue)
{
    // Compares with rawValue() of each scope in allScopes() order, so a match has to be exact,
    // case included: "all" gives Scope::all, while "All" or " all" give nullopt.
    for (const Scope scope : allScopes()) {
        if (AdobeFilter::rawValue(scope) == rawValue)
            return scope;
    }
    return std::nullopt;
}

QString AdobeFilter::label(Scope scope)
{
    switch (scope) {
    case Scope::active:
        return tr("Actives sur cet ordinateur");
    case Scope::inactive:
        return tr("Non actives");
    case Scope::all:
        break;
    }
    return tr("Toutes");
}

bool AdobeFilter::passes(Scope scope, const AdobeFontFamily& family)
{
    switch (scope) {
    case Scope::active:
        // One active entry out of ten makes the family active; inactive needs every entry off.
        return family.activeCount() > 0;
    case Scope::inactive:
        return family.activeCount() == 0;
    case Scope::all:
        break;
    }
    return true;
}

QList<AdobeFontFamily> AdobeFilter::shown(
    const QList<AdobeFontFamily>& families, Scope scope, const QString& filterText)
{
    // Folded once, outside the loop. An empty filter admits every family that passes the scope.
    const QString folded = Text::fold(filterText);
    QList<AdobeFontFamily> result;
    for (const AdobeFontFamily& family : families) {
        if (passes(scope, family) && (folded.isEmpty() || Text::fold(family.name).contains(folded)))
            result.append(family);
    }
    return result;
}

AdobeFilter::Counts AdobeFilter::counts(
    const QList<AdobeFontFamily>& families, const std::function<qsizetype(const AdobeFontFamily&)>& shadowedCount)
{
    Counts counts;
    for (const AdobeFontFamily& family : families) {
        const qsizetype active = family.activeCount();
        counts.activeFonts += active;
        // A family adds all of its active fonts to activeFonts but at most one to activeFamilies:
        // families with 3 and 0 active entries give 3 fonts and 1 family.
        counts.activeFamilies += active > 0 ? 1 : 0;
        counts.knownFonts += family.entries.size();
        counts.shadowedFonts += shadowedCount(family);
    }
    return counts;
}

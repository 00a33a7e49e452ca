/*
 * Filters and orders the Google Fonts catalogue for the pane, and maps each sort order and
 * category to its stored text and its menu label. The sort's stored text is matched by scanning
 * allSorts() through rawValue, so adding an order means adding it to allSorts and to both
 * switches. shown() makes one pass over the catalogue, applying its tests from cheapest to
 * dearest, then stable-sorts the survivors so families with equal keys keep their catalogue order.
 */
#include "app/GoogleFilter.h"

#include "platform/Text.h"

#include <algorithm>

QList<GoogleFilter::Sort> GoogleFilter::allSorts()
{
    return { Sort::popularity, Sort::trending, Sort::newest, Sort::name };
}

QString GoogleFilter::rawValue(Sort sort)
{
    switch (sort) {
    case Sort::popularity:
        return QStringLiteral("popularity");
    case Sort::trending:
        return QStringLiteral("trending");
    case Sort::newest:
        return QStringLiteral("newest");
    case Sort::name:
        return QStringLiteral("name");
    }
    // Reached only for a value outside the four enumerators; the empty text matches no stored
    // text.
    return {};
}

std::optional<GoogleFilter::Sort> GoogleFilter::sortFromRawValue(const QString& rawValue)
{
    for (const Sort sort : allSorts()) {
        if (GoogleFilter::rawValue(sort) == rawValue)
            return sort;
    }
    return std::nullopt;
}

QString GoogleFilter::label(Sort sort)
{
    switch (sort) {
    case Sort::popularity:
        return tr("Populaires");
    case Sort::trending:
        return tr("Tendances");
    case Sort::newest:
        return tr("Récentes");
    case Sort::name:
        return tr("Nom");
    }
    // Same fallback as rawValue: an out-of-range value gets an empty label.
    return {};
}

const QString& GoogleFilter::allCategories()
{
    static const QString all = QStringLiteral("Toutes");
    return all;
}

const QStringList& GoogleFilter::categories()
{
    static const QStringList list = { allCategories(), QStringLiteral("Sans Serif"), QStringLiteral("Serif"),
        QStringLiteral("Display"), QStringLiteral("Handwriting"), QStringLiteral("Monospace") };
    return list;
}

QString GoogleFilter::categoryLabel(const QString& category)
{
    if (category == allCategories())
        return tr("Toutes les catégories");
    // A throwaway family carrying only the category reuses the family's own category labels, so
    // the menu and the family details show the same words.
    GoogleFontFamily family;
    family.category = category;
    return family.categoryLabel();
}

QList<GoogleFontFamily> GoogleFilter::shown(
    const QList<GoogleFontFamily>& catalog, const Criteria& criteria, const QSet<QString>& installed)
{
    // The query is folded once, not per family; an empty query skips the text test entirely.
    const QString query = Text::fold(criteria.query);
    const bool allCategories = criteria.category == GoogleFilter::allCategories();
    QList<GoogleFontFamily> result;
    for (const GoogleFontFamily& family : catalog) {
        // The family name is composed to NFC before the lookup, since `installed` holds composed
        // names; a decomposed catalogue name would otherwise never match.
        if (criteria.onlyInstalled && !installed.contains(Text::nfc(family.family)))
            continue;
        if (!allCategories && family.category != criteria.category)
            continue;
        // Designers are only searched when the shown name fails; a family passes if any one
        // designer's folded name contains the query.
        if (!query.isEmpty() && !Text::fold(family.shownName()).contains(query)) {
            const bool byDesigner = std::any_of(family.designers.cbegin(), family.designers.cend(),
                [&](const QString& designer) { return Text::fold(designer).contains(query); });
            if (!byDesigner)
                continue;
        }
        result.append(family);
    }

    // Each sort is stable, so ties keep the filtering order, which is catalogue order.
    switch (criteria.sort) {
    case Sort::popularity:
        // Ascending: the family with the smallest popularity value comes first.
        std::stable_sort(result.begin(), result.end(),
            [](const GoogleFontFamily& a, const GoogleFontFamily& b) { return a.popularity < b.popularity; });
        break;
    case Sort::trending:
        std::stable_sort(result.begin(), result.end(),
            [](const GoogleFontFamily& a, const GoogleFontFamily& b) { return a.trending < b.trending; });
        break;
    case Sort::newest:
        // Dates are compared as texts; an empty one sorts before every other, so descending puts it last.
        std::stable_sort(result.begin(), result.end(), [](const GoogleFontFamily& a, const GoogleFontFamily& b) {
            return Text::plainLess(b.dateAdded, a.dateAdded);
        });
        break;
    case Sort::name:
        std::stable_sort(result.begin(), result.end(), [](const GoogleFontFamily& a, const GoogleFontFamily& b) {
            return Text::localizedLess(a.shownName(), b.shownName());
        });
        break;
    }
    return result;
}

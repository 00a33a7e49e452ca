#pragma once

#include "google/GoogleFontFamily.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What the Google Fonts pane shows of the catalogue: the families that pass its installed-only, category
// and search tests, in the chosen order. A pure function of its inputs, run at every change of them over
// the whole catalogue; nothing is cached between calls.
class GoogleFilter {
    Q_DECLARE_TR_FUNCTIONS(GoogleFilter)

public:
    // The orders of the sort menu, in menu order.
    enum class Sort { popularity, trending, newest, name };

    static QList<Sort> allSorts();
    static QString rawValue(Sort sort);
    // Exactly one of the four raw texts (case counts); nothing otherwise.
    static std::optional<Sort> sortFromRawValue(const QString& rawValue);
    static QString label(Sort sort);

    // "Toutes" stands for every category; the others are the metadata's own category texts.
    static const QString& allCategories();
    // "Toutes", "Sans Serif", "Serif", "Display", "Handwriting", "Monospace".
    static const QStringList& categories();
    // The menu's text for a category: "Toutes les catégories", else the family category's label.
    static QString categoryLabel(const QString& category);

    struct Criteria {
        QString query = {}; // not trimmed: spaces count
        QString category = allCategories();
        Sort sort = Sort::popularity;
        bool onlyInstalled = false;
    };

    // The catalogue's families that pass, in catalogue order within equal keys. `installed` holds the
    // composed names of the installed families. The search folds case and accents and matches a part of
    // the shown name, else of a designer; a family's own name is not searched when a display name shows.
    static QList<GoogleFontFamily> shown(
        const QList<GoogleFontFamily>& catalog, const Criteria& criteria, const QSet<QString>& installed);
};

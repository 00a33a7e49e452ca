// What the Google Fonts pane shows of the catalogue: the installed-only, category and text tests, then the
// four orders.
#include "app/GoogleFilter.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// One catalogue entry; the rank fields default to kUnranked, and a null displayName means the
// family gets no display name of its own.
struct Spec {
    const char* family;
    const char* displayName = nullptr;
    const char* category = "Sans Serif";
    qint64 popularity = GoogleFontFamily::kUnranked;
    qint64 trending = GoogleFontFamily::kUnranked;
    const char* dateAdded = "";
    QStringList designers = {};
};

QList<GoogleFontFamily> catalogOf(const QList<Spec>& specs)
{
    QList<GoogleFontFamily> catalog;
    for (const Spec& spec : specs) {
        GoogleFontFamily family;
        family.family = QString::fromUtf8(spec.family);
        // Only a non-null displayName is copied, so "Two  Spaces" gets an empty one while the
        // entries with null keep the default.
        if (spec.displayName)
            family.displayName = QString::fromUtf8(spec.displayName);
        family.category = QString::fromUtf8(spec.category);
        family.popularity = spec.popularity;
        family.trending = spec.trending;
        family.dateAdded = QString::fromUtf8(spec.dateAdded);
        family.designers = spec.designers;
        catalog.append(family);
    }
    return catalog;
}

// Collects family names, not shown names, so the expectations list "Hidden Name" even where its
// label "Shown Label" is what is displayed and sorted.
QStringList namesOf(const QList<GoogleFontFamily>& families)
{
    QStringList names;
    for (const GoogleFontFamily& family : families)
        names.append(family.family);
    return names;
}

const QList<GoogleFontFamily>& catalog()
{
    // A function-local static, built once. Its entries cover accents on either side, a hidden
    // family with a label, unranked popularity and trending, a lower-case and an empty category,
    // equal and missing dates, and names with numbers.
    static const QList<GoogleFontFamily> families = catalogOf({
        { "Élevé Sans", nullptr, "Sans Serif", 3, 9, "2019-05-01", { QStringLiteral("Anna Ödin") } },
        { "Eleve Serif", nullptr, "Serif", 1, 4, "2021-01-10" },
        { "Hidden Name", "Shown Label", "Display", 2, 7, "2021-01-10" },
        { "Scribble", nullptr, "Handwriting", GoogleFontFamily::kUnranked, 2, "",
            { QStringLiteral("Bo"), QStringLiteral("Jo Kim") } },
        { "Odd One", nullptr, "handwriting", 5, GoogleFontFamily::kUnranked, "2018-02-02" },
        { "Name 10", nullptr, "Monospace", 4, 1, "2020-03-03" },
        { "Name 2", nullptr, "", 6, 3, "" },
        { "Two  Spaces", "", "Serif", 7, 5, "2017-07-07" },
    });
    return families;
}

TEST(GoogleFilter, passesInstalledThenCategoryThenTextAndOrders)
{
    using Sort = GoogleFilter::Sort;
    struct Case {
        const char* name;
        GoogleFilter::Criteria criteria;
        QStringList shown;
    };
    // Installed families are given by family name.
    const QSet<QString> installed { QStringLiteral("Scribble"), QStringLiteral("Name 2") };
    // Smaller ranks come first: by popularity Eleve Serif (1) leads and unranked Scribble is last.
    // By newest, the two 2021-01-10 families keep catalogue order and the dateless Scribble and
    // Name 2 come last. The category match is exact, so "handwriting" is excluded, and neither
    // installed family is Serif. By name, "Hidden Name" sorts under its label "Shown Label".
    const Case cases[] = {
        { "everything, by popularity: unranked last", {},
            { "Eleve Serif", "Hidden Name", "Élevé Sans", "Name 10", "Odd One", "Name 2", "Two  Spaces", "Scribble" } },
        { "accents the name has, typed without them", { .query = QStringLiteral("eleve") },
            { "Eleve Serif", "Élevé Sans" } },
        { "accents the name lacks, typed with them", { .query = QStringLiteral("ÉLEVÉ s") },
            { "Eleve Serif", "Élevé Sans" } },
        { "a designer", { .query = QStringLiteral("odin") }, { "Élevé Sans" } },
        { "the second designer", { .query = QStringLiteral("kim") }, { "Scribble" } },
        { "the shown name, not the hidden family", { .query = QStringLiteral("hidden") }, {} },
        { "the display name", { .query = QStringLiteral("label") }, { "Hidden Name" } },
        { "an empty display name shows the family", { .query = QStringLiteral("two  sp") }, { "Two  Spaces" } },
        { "spaces are not trimmed", { .query = QStringLiteral("  ") }, { "Two  Spaces" } },
        { "one space", { .query = QStringLiteral(" ") },
            { "Eleve Serif", "Hidden Name", "Élevé Sans", "Name 10", "Odd One", "Name 2", "Two  Spaces", "Scribble" } },
        { "an exact category", { .category = QStringLiteral("Handwriting") }, { "Scribble" } },
        { "installed only", { .onlyInstalled = true }, { "Name 2", "Scribble" } },
        { "installed and a category", { .category = QStringLiteral("Serif"), .onlyInstalled = true }, {} },
        { "trending: unranked last", { .sort = Sort::trending },
            { "Name 10", "Scribble", "Name 2", "Eleve Serif", "Two  Spaces", "Hidden Name", "Élevé Sans", "Odd One" } },
        { "newest: equal dates keep catalogue order, dateless last", { .sort = Sort::newest },
            { "Eleve Serif", "Hidden Name", "Name 10", "Élevé Sans", "Odd One", "Two  Spaces", "Scribble", "Name 2" } },
        { "name: shown names, digits by value", { .sort = Sort::name },
            { "Élevé Sans", "Eleve Serif", "Name 2", "Name 10", "Odd One", "Scribble", "Hidden Name", "Two  Spaces" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case passes the same catalogue and installed set; only the criteria change.
        EXPECT_EQ(namesOf(GoogleFilter::shown(catalog(), c.criteria, installed)), c.shown);
    }
}

TEST(GoogleFilter, menusHoldTheFourOrdersAndTheCategoriesWithTheirLabels)
{
    QStringList raw;
    // Each sort's raw string must map back to the same sort.
    for (const GoogleFilter::Sort sort : GoogleFilter::allSorts()) {
        raw.append(GoogleFilter::rawValue(sort));
        EXPECT_EQ(GoogleFilter::sortFromRawValue(GoogleFilter::rawValue(sort)), sort);
    }
    EXPECT_EQ(raw, (QStringList { "popularity", "trending", "newest", "name" }));
    // Raw values match exactly: a capitalised or empty string gives no sort.
    EXPECT_FALSE(GoogleFilter::sortFromRawValue(QStringLiteral("Name")));
    EXPECT_FALSE(GoogleFilter::sortFromRawValue(QString()));

    QStringList labels;
    for (const QString& category : GoogleFilter::categories())
        labels.append(GoogleFilter::categoryLabel(category));
    // The first entry is the all-categories choice; "Handwriting" shows as "Manuscrite", while the
    // other categories keep their own labels.
    EXPECT_EQ(
        labels, (QStringList { "Toutes les catégories", "Sans serif", "Serif", "Display", "Manuscrite", "Monospace" }));
}

} // namespace

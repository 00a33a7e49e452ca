/*
 * Checks how GoogleFamiliesModel turns a list of families into rows. Each row's display text is
 * the display name when one is set and non-empty, otherwise the family name. Its KeyRole is the
 * family name in Unicode composed form. setFamilies returns true when the names or their order
 * change. When only other fields change it returns false, yet the stored families still take the
 * new values.
 */
#include "ui/google/GoogleFamiliesModel.h"

#include <gtest/gtest.h>

namespace {

// Builds a family with only its name and optional display name set. Passing QString() gives a
// present but empty display name, which the Lato case expects to fall back to the family name.
GoogleFontFamily family(const QString& name, std::optional<QString> displayName = std::nullopt)
{
    GoogleFontFamily google;
    google.family = name;
    google.displayName = std::move(displayName);
    return google;
}

// A row shows the family's shown name and is keyed by its family name in composed form, whatever the
// display name; the same names in the same order only refresh the rows.
TEST(GoogleFamiliesModel, rowsShowTheShownNameAndAreKeyedByTheComposedFamilyName)
{
    // An e followed by a combining acute accent is shown as given but keyed as the single
    // precomposed é.
    const QString decomposed = QStringLiteral("Cafe\u0301 Sans");
    struct Case {
        GoogleFontFamily family;
        QString display;
        QString key;
    };
    const Case cases[] = {
        { family(QStringLiteral("Roboto")), QStringLiteral("Roboto"), QStringLiteral("Roboto") },
        { family(decomposed), decomposed, QStringLiteral("Caf\u00e9 Sans") },
        { family(QStringLiteral("Noto Sans JP"), QStringLiteral("Noto Sans Japanese")),
            QStringLiteral("Noto Sans Japanese"), QStringLiteral("Noto Sans JP") },
        { family(QStringLiteral("Lato"), QString()), QStringLiteral("Lato"), QStringLiteral("Lato") },
    };
    QList<GoogleFontFamily> families;
    for (const Case& c : cases)
        families.append(c.family);

    GoogleFamiliesModel model;
    EXPECT_TRUE(model.setFamilies(families));
    ASSERT_EQ(model.rowCount(), std::size(cases));
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), cases[row].display) << row;
        EXPECT_EQ(model.data(index, GoogleFamiliesModel::KeyRole).toString(), cases[row].key) << row;
    }

    // Changing only the category keeps the names and their order, so setFamilies reports no row
    // change, yet family(0) already carries the new category.
    families[0].category = QStringLiteral("Serif");
    EXPECT_FALSE(model.setFamilies(families));
    EXPECT_EQ(model.family(0).category, QStringLiteral("Serif"));
    // Swapping the first two rows changes the order, so setFamilies reports a change and row 0 is
    // now keyed by the composed Café Sans.
    std::swap(families[0], families[1]);
    EXPECT_TRUE(model.setFamilies(families));
    EXPECT_EQ(model.data(model.index(0), GoogleFamiliesModel::KeyRole).toString(), QStringLiteral("Caf\u00e9 Sans"));
}

} // namespace

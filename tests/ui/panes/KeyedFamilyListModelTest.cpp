// A keyed family list model's new lists: the same keys in the same order refresh the rows (always, or
// when a family changed), anything else resets the model.
#include "ui/panes/FamilyListModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// A minimal family: the defaulted equality compares both name and value, so a change of value
// alone counts as a changed family.
struct Item {
    QString name;
    int value = 0;
    bool operator==(const Item& other) const = default;
};

class ItemModel : public KeyedFamilyListModel<Item> {
public:
    using KeyedFamilyListModel::Refresh;

    ItemModel()
        : KeyedFamilyListModel(nullptr)
    {
    }

    // Exposes the protected replaceFamilies; its result is true when the model was reset rather
    // than refreshed.
    bool set(const QList<Item>& items, Refresh refresh) { return replaceFamilies(items, refresh); }
};

TEST(KeyedFamilyListModel, aListWithTheSameKeysRefreshesTheRowsAnyOtherResets)
{
    using Refresh = ItemModel::Refresh;
    const Item a { QStringLiteral("Caf\u00e9") };
    const Item b { QStringLiteral("Beta") };
    struct Case {
        const char* name;
        QList<Item> first;
        QList<Item> next;
        Refresh refresh;
        bool reset;
        int refreshes;
    };
    // "Café" with a precomposed é and "Cafe" plus a combining accent differ as strings but share
    // one NFC key, so that case refreshes a row instead of resetting.
    const Case cases[] = {
        { "the same list, always refreshed", { a, b }, { a, b }, Refresh::always, false, 1 },
        { "the same list, refreshed when changed", { a, b }, { a, b }, Refresh::whenChanged, false, 0 },
        { "a family changed", { a, b }, { a, Item { b.name, 1 } }, Refresh::whenChanged, false, 1 },
        { "a name in another composition", { a, b }, { Item { QStringLiteral("Cafe\u0301") }, b }, Refresh::whenChanged,
            false, 1 },
        { "the names in another order", { a, b }, { b, a }, Refresh::always, true, 0 },
        { "a name more", { a }, { a, b }, Refresh::always, true, 0 },
        { "nothing, always refreshed", {}, {}, Refresh::always, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemModel model;
        // The first list is set before the spies attach, so only signals from the second
        // replacement are counted.
        model.set(c.first, c.refresh);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy refreshes(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.set(c.next, c.refresh), c.reset);
        EXPECT_EQ(resets.size(), c.reset ? 1 : 0);
        // An unchanged list under whenChanged emits no dataChanged, and an empty list has no rows
        // to refresh even under always.
        EXPECT_EQ(refreshes.size(), c.refreshes);
        EXPECT_EQ(model.families(), c.next);
        QStringList keys;
        for (const Item& item : c.next)
            keys.append(Text::nfc(item.name));
        // The keys are the NFC forms of the names, in list order.
        EXPECT_EQ(model.keys(), keys);
    }
}

} // namespace

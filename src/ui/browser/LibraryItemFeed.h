#pragma once

#include "bridge/HostBridgeApplyResult.h"
#include "ui/browser/LibraryItem.h"

#include <QHash>
#include <QObject>
#include <QString>

class Browsing;
struct FontFamily;
class Notices;
class UserLists;

// Follows, once for a whole view, what the library's family items show of the user's lists and choices
// (the selection, the favourites, the comparison, the preview text and size) and pushes each change to
// the items bound now, rather than every item following the state itself. An item's own buttons and
// clicks come back here as requests, which act on the parts.
//
// An item is adopted once, when its view makes it, then bound and unbound as the view scrolls: binding
// pushes the item's whole state, unbinding stops the pushes. An item destroyed while bound is forgotten.
class LibraryItemFeed : public QObject {
    Q_OBJECT

public:
    LibraryItemFeed(Browsing& browsing, UserLists& userLists, Notices& notices, QObject* parent = nullptr);

    // Connects the requests of a new item (FontCard, FontRow) to the parts.
    template <class Item> void adopt(Item* item)
    {
        connect(item, &Item::selectRequested, this, &LibraryItemFeed::select);
        connect(item, &Item::favoriteToggleRequested, this, &LibraryItemFeed::toggleFavorite);
        connect(item, &Item::comparisonToggleRequested, this, &LibraryItemFeed::toggleComparison);
        connect(item, &Item::sampleApplied, this, &LibraryItemFeed::tellApplied);
        // Only the key is used: the item is gone by then.
        connect(
            item, &QObject::destroyed, this, [this, key = static_cast<LibraryItem*>(item)] { m_bound.remove(key); });
    }

    // The item shows that family, as its representative face: its whole state now, then every change.
    void bind(LibraryItem& item, const FontFamily& family);
    void unbind(LibraryItem& item);
    qsizetype boundCount() const { return m_bound.size(); }

private:
    struct Bound {
        QString family;
        QString face; // the representative face's PostScript name
    };

    bool isSelected(const Bound& bound) const;
    bool isFavorite(const Bound& bound) const;
    bool isCompared(const Bound& bound) const;
    void pushSelection();
    void pushFavorites();
    void pushComparison();
    void pushPreview();

    void select(const QString& family, const QString& face);
    void toggleFavorite(const QString& family);
    void toggleComparison(const QString& face);
    void tellApplied(const HostBridgeApplyResult& result);

    Browsing& m_browsing;
    UserLists& m_userLists;
    Notices& m_notices;
    QHash<LibraryItem*, Bound> m_bound;
};

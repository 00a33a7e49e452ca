#pragma once

// The browser's family items (grid cards, list rows) built over a state's parts and bound through one
// feed, as the browser's delegates build and bind theirs: the state's changes reach them only through it.
#include "app/AppState.h"
#include "core/FontFamily.h"
#include "ui/browser/BrowserParts.h"
#include "ui/browser/FontCard.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/LibraryItemFeed.h"

#include <memory>

struct BoundItems {
    explicit BoundItems(AppState& state)
        : feed(state.browsing(), state.userLists(), state.notices())
        , parts(BrowserParts::of(state).items())
        , browsing(state.browsing())
    {
    }

    std::unique_ptr<FontCard> card(SampleRenderQueue& queue, QWidget* parent = nullptr)
    {
        auto made = std::make_unique<FontCard>(parts, queue, parent);
        feed.adopt(made.get());
        return made;
    }

    FontRow* row(SampleRenderQueue& queue, QWidget* parent = nullptr)
    {
        auto* made = new FontRow({ parts, browsing }, queue, parent);
        feed.adopt(made);
        return made;
    }

    // The item's state first, then its family, as a delegate binds it.
    template <class Item> void bind(Item& item, const FontFamily& family)
    {
        feed.bind(item, family);
        item.setFamily(family);
    }

    // The item leaves the screen, then comes back for another family.
    template <class Item> void rebind(Item& item, const FontFamily& family)
    {
        feed.unbind(item);
        item.clearFamily();
        bind(item, family);
    }

    LibraryItemFeed feed;
    LibraryItem::Parts parts;
    Browsing& browsing;
};

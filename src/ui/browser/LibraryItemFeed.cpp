/*
 * Keeps one record per bound item, holding its family name and representative face. Each state
 * signal is answered by recomputing the matching flag for every bound item. bind pushes the
 * preview, selection, favourite and comparison in that order and then records the item. The
 * request slots only forward to Browsing, UserLists or Notices; the resulting change signals come
 * back through the push methods.
 */
#include "ui/browser/LibraryItemFeed.h"

#include "app/Browsing.h"
#include "app/Notices.h"
#include "app/UserLists.h"
#include "core/FontFamily.h"
#include "platform/Text.h"

LibraryItemFeed::LibraryItemFeed(Browsing& browsing, UserLists& userLists, Notices& notices, QObject* parent)
    : QObject(parent)
    , m_browsing(browsing)
    , m_userLists(userLists)
    , m_notices(notices)
{
    connect(&m_browsing, &Browsing::selectedFamilyChanged, this, &LibraryItemFeed::pushSelection);
    connect(&m_userLists, &UserLists::favoritesChanged, this, &LibraryItemFeed::pushFavorites);
    connect(&m_browsing, &Browsing::comparisonSetChanged, this, &LibraryItemFeed::pushComparison);
    connect(&m_browsing, &Browsing::previewTextChanged, this, &LibraryItemFeed::pushPreview);
    connect(&m_browsing, &Browsing::previewSizeChanged, this, &LibraryItemFeed::pushPreview);
}

void LibraryItemFeed::bind(LibraryItem& item, const FontFamily& family)
{
    // A family with no faces gets an empty face name, which isCompared always reads as not
    // compared.
    const Bound bound { family.name, family.faces.isEmpty() ? QString() : family.representativeFace().postScriptName };
    // The preview first: an item asks for its sample with it as soon as it has its family.
    item.setPreview(m_browsing.previewText(), m_browsing.previewSize());
    item.setSelected(isSelected(bound));
    item.setFavorite(isFavorite(bound));
    item.setInComparison(isCompared(bound));
    // The item is recorded only after its whole state is pushed. Binding an already bound item
    // replaces its record, so the hash never holds an item twice.
    m_bound.insert(&item, bound);
}

void LibraryItemFeed::unbind(LibraryItem& item)
{
    m_bound.remove(&item);
}

bool LibraryItemFeed::isSelected(const Bound& bound) const
{
    const std::optional<QString>& selected = m_browsing.selectedFamily();
    // With no selection, no item is selected. Otherwise names equal under Text::canonicallyEqual
    // count as the same family.
    return selected && Text::canonicallyEqual(*selected, bound.family);
}

bool LibraryItemFeed::isFavorite(const Bound& bound) const
{
    return m_userLists.isFavorite(bound.family);
}

bool LibraryItemFeed::isCompared(const Bound& bound) const
{
    return !bound.face.isEmpty() && m_browsing.isCompared(bound.face);
}

void LibraryItemFeed::pushSelection()
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
        it.key()->setSelected(isSelected(it.value()));
}

void LibraryItemFeed::pushFavorites()
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
        it.key()->setFavorite(isFavorite(it.value()));
}

void LibraryItemFeed::pushComparison()
{
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it)
        it.key()->setInComparison(isCompared(it.value()));
}

void LibraryItemFeed::pushPreview()
{
    // Both the text and the size signals land here, and each bound item gets both current values.
    for (LibraryItem* item : m_bound.keys())
        item->setPreview(m_browsing.previewText(), m_browsing.previewSize());
}

void LibraryItemFeed::select(const QString& family, const QString& face)
{
    m_browsing.setSelectedFamily(family);
    m_browsing.setSelectedFace(face);
}

void LibraryItemFeed::toggleFavorite(const QString& family)
{
    m_userLists.toggleFavorite(family);
}

void LibraryItemFeed::toggleComparison(const QString& face)
{
    m_browsing.toggleComparison(face);
}

void LibraryItemFeed::tellApplied(const HostBridgeApplyResult& result)
{
    m_notices.setApplyFeedback(result);
}

/*
 * Builds each sidebar case through a factory that fills only its own payload field, and gives
 * equality and hashing that agree with each other. Fields that a case does not use keep their
 * defaults, so comparing all of them is exact.
 */
#include "app/SidebarSelection.h"

#include "platform/Text.h"

#include <QHashFunctions>

SidebarSelection SidebarSelection::classification(FontClass fontClass)
{
    SidebarSelection selection(Kind::classification);
    selection.m_class = fontClass;
    return selection;
}

SidebarSelection SidebarSelection::collection(const QString& collectionId)
{
    SidebarSelection selection(Kind::collection);
    selection.m_key = collectionId;
    return selection;
}

SidebarSelection SidebarSelection::folder(const QString& folderId)
{
    SidebarSelection selection(Kind::folder);
    selection.m_key = folderId;
    return selection;
}

SidebarSelection SidebarSelection::tag(const QString& tag)
{
    SidebarSelection selection(Kind::tag);
    selection.m_key = tag;
    return selection;
}

SidebarSelection SidebarSelection::smart(const QString& smartCollectionId)
{
    SidebarSelection selection(Kind::smart);
    selection.m_key = smartCollectionId;
    return selection;
}

bool SidebarSelection::operator==(const SidebarSelection& other) const
{
    // Keys count as equal by canonical equivalence, so two spellings of the same composed text
    // select the same thing.
    return m_kind == other.m_kind && m_class == other.m_class && Text::canonicallyEqual(m_key, other.m_key);
}

size_t qHash(const SidebarSelection& selection, size_t seed)
{
    QtPrivate::QHashCombine combine;
    // Every hash starts from the case's number; then a classification adds its class, and any
    // other case adds its key in NFC, so canonically equal keys hash alike, as operator==
    // requires.
    seed = combine(seed, static_cast<int>(selection.kind()));
    if (selection.kind() == SidebarSelection::Kind::classification)
        return combine(seed, FontClasses::raw(selection.fontClass()));
    return combine(seed, Text::nfc(selection.key()));
}

#pragma once

#include "core/FontClass.h"

#include <QString>

// What the sidebar has selected; it decides the base set of families the filters then narrow.
// Five cases carry a payload: a class, or the key text of a collection, watched folder, tag or smart
// collection. Equal selections are the same case with canonically equal payloads.
class SidebarSelection {
public:
    // The order is each case's number, which hashing uses.
    enum class Kind {
        all,
        favorites,
        recents,
        variable,
        color,
        classification,
        collection,
        duplicates,
        adobeFonts,
        googleFonts,
        folder,
        tag,
        smart,
    };

    SidebarSelection() = default; // all

    static SidebarSelection all() { return SidebarSelection(Kind::all); }
    static SidebarSelection favorites() { return SidebarSelection(Kind::favorites); }
    static SidebarSelection recents() { return SidebarSelection(Kind::recents); }
    static SidebarSelection variable() { return SidebarSelection(Kind::variable); }
    static SidebarSelection color() { return SidebarSelection(Kind::color); }
    static SidebarSelection classification(FontClass fontClass);
    static SidebarSelection collection(const QString& collectionId);
    static SidebarSelection duplicates() { return SidebarSelection(Kind::duplicates); }
    static SidebarSelection adobeFonts() { return SidebarSelection(Kind::adobeFonts); }
    static SidebarSelection googleFonts() { return SidebarSelection(Kind::googleFonts); }
    static SidebarSelection folder(const QString& folderId);
    static SidebarSelection tag(const QString& tag);
    static SidebarSelection smart(const QString& smartCollectionId);

    Kind kind() const { return m_kind; }
    // The class of a classification selection (unknown for every other case).
    FontClass fontClass() const { return m_class; }
    // The id or tag of a collection, folder, tag or smart selection (empty for every other case).
    const QString& key() const { return m_key; }

    bool operator==(const SidebarSelection& other) const;

private:
    explicit SidebarSelection(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind = Kind::all;
    FontClass m_class = FontClass::unknown;
    QString m_key;
};

size_t qHash(const SidebarSelection& selection, size_t seed = 0);

#pragma once

#include "app/Filters.h"
#include "app/SidebarSelection.h"
#include "core/FontFamily.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class Browsing;
class FolderLibrary;
class LibraryState;
class QThreadPool;
class UserLists;

// The families the library browser shows: the library's families narrowed by the user's choices (the
// sidebar selection, the search text and the filters) and the user's lists, and what is worked out from
// them (the families that hold duplicates).
//
// The result is computed once per change of its signature. Every input of that signature is listed once
// (inputs()): the signature is built from that list, and inputsChanged, which the views that follow the
// visible families listen to, is emitted whenever one of the listed inputs tells of a change. The lists
// and the records stand in by revision counters, so comparing two signatures costs next to nothing and
// no part has to tell this one that a cached result went stale.
class VisibleFamilies : public QObject {
    Q_OBJECT

public:
    // Everything the visible families are computed from.
    struct Signature {
        Filters filters;
        SidebarSelection selection;
        qint64 recordsRevision = 0;
        qint64 favoritesRevision = 0;
        qint64 recentsRevision = 0;
        qint64 collectionsRevision = 0;
        qint64 tagsRevision = 0;
        qint64 smartRevision = 0;
        qint64 folderRevision = 0;
        qint64 installedCopiesRevision = 0;
        bool operator==(const Signature& other) const = default;
    };

    // Follows every input from now on; the character filter reads the faces on the user-initiated pool.
    VisibleFamilies(const Browsing& browsing, const LibraryState& library, const UserLists& lists,
        const FolderLibrary& folders, QThreadPool* userInitiatedPool);

    // The families the browser shows for the sidebar selection, search text and filters, computed once
    // per change of the signature.
    QList<FontFamily> families() const;
    QList<FontFamily> compute() const;
    Signature signature() const;
    // Families holding two faces with one PostScript name, or two faces with the same style and file size.
    QList<FontFamily> duplicateFamilies() const;
    // Narrows the families by one filter set, pass by pass; whole-family passes first, then the passes
    // that keep only some faces, then the character test on what is left. Input order is kept.
    QList<FontFamily> apply(const Filters& filters, const QList<FontFamily>& families, bool includingSearch) const;

signals:
    // Any input of the signature changed: the visible families may have.
    void inputsChanged();

private:
    // Tests read the cache and count the filter passes through it.
    friend struct AppStateLibraryTestAccess;

    // The one list of the inputs, in the signature's order: calls `input(value, sender, signal...)` for
    // each and builds the signature from the answers.
    template <typename Input> Signature inputs(Input input) const;
    const QSet<QString>& duplicateNames() const;
    QList<FontFamily> sidebarStage(const QList<FontFamily>& base, bool& ended) const;
    QList<FontFamily> requiredCharactersPass(const QList<FontFamily>& families, const QString& required) const;

    const Browsing& m_browsing;
    const LibraryState& m_library;
    const UserLists& m_lists;
    const FolderLibrary& m_folders;
    QThreadPool* m_userInitiatedPool;

    mutable std::optional<std::pair<Signature, QList<FontFamily>>> m_cache;
    // How many times the filter pass ran; tests hold the views to one pass per change through it.
    mutable qint64 m_computations = 0;
    // Family names that take part in a duplicate, with the records revision they were found for.
    mutable std::optional<std::pair<qint64, QSet<QString>>> m_duplicateNames;
};

#pragma once

#include <QString>

class ActivationManager;
class FolderLibrary;
class HostBridge;
class LibraryState;

// A family item of the library browser (a card of the grid, a row of the list) as whoever binds it sees
// it. Besides its family, an item is handed what it shows of the user's lists and choices (whether the
// family is selected, a favourite, in the comparison, and the preview it draws its sample with) through
// these setters, and reads none of it from the state: one feed follows the state for all the items on
// screen (LibraryItemFeed). Each setter redraws only what its value changes.
class LibraryItem {
public:
    // What an item is built over: its activation pill's library, activation and watched folders, and the
    // host bridge that applies its sample dropped on a host's window.
    struct Parts {
        LibraryState& library;
        ActivationManager& activation;
        FolderLibrary& folders;
        HostBridge& hostBridge;
    };

    virtual void setSelected(bool selected) = 0;
    virtual void setFavorite(bool favorite) = 0;
    // Whether the family's representative face is in the comparison.
    virtual void setInComparison(bool compared) = 0;
    // The preview text as the user wrote it, and the preview size in points.
    virtual void setPreview(const QString& text, double size) = 0;

protected:
    ~LibraryItem() = default;
};

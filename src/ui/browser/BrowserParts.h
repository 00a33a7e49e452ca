#pragma once

#include "ui/browser/LibraryItem.h"

#include <QString>

#include <functional>

class ActivationManager;
class AppState;
class Browsing;
class FolderLibrary;
class HostBridge;
class LibraryState;
class Notices;
class Prompts;
class UserLists;
class VisibleFamilies;

// What the library browser shows and acts on: the user's browsing (filters, selection, comparison,
// preview, view mode) and the families it lets through, the library with its activation and watched
// folders (the activation pills and the family menu), the user's lists (favourites, collections, tags),
// the prompts (a smart collection or a tag to name), the host bridge and the notices (a sample dropped on
// a host's window is applied there and its result told), and the file manager (the family menu's
// "reveal"). Whoever makes a browser view hands it these; each view keeps a copy.
struct BrowserParts {
    Browsing& browsing;
    VisibleFamilies& visibleFamilies;
    LibraryState& library;
    ActivationManager& activation;
    FolderLibrary& folders;
    UserLists& userLists;
    Prompts& prompts;
    HostBridge& hostBridge;
    Notices& notices;
    // A notice says when no program shows the file.
    std::function<void(const QString&)> revealInFileManager;

    static BrowserParts of(AppState& state);
    // What the browser's family items are built over.
    LibraryItem::Parts items() const { return { library, activation, folders, hostBridge }; }
};

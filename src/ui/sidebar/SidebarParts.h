#pragma once

#include <QString>

#include <functional>

class ActivationManager;
class AdobeFontsState;
class AppState;
class Browsing;
class FolderLibrary;
class GoogleFontsState;
class LibraryState;
class UserLists;

// What the sidebar shows and acts on: the library (its counts, the watched folders' activation), the
// watched folders themselves, the user's lists (favourites, recents, collections, smart collections,
// tags), the installed Google Fonts families and the active Adobe Fonts families (the sources' counts),
// the user's browsing (the sidebar selection, the filters a smart collection keeps), the active set (a
// collection's fonts on or off) and the desktop (a folder shown in the file manager). Whoever makes the
// sidebar hands it these; its model keeps a copy too.
struct SidebarParts {
    LibraryState& library;
    FolderLibrary& folderLibrary;
    UserLists& userLists;
    GoogleFontsState& google;
    AdobeFontsState& adobe;
    Browsing& browsing;
    ActivationManager& activation;
    // A notice says when no program takes the folder.
    std::function<void(const QString&)> revealInFileManager;

    static SidebarParts of(AppState& state);
};

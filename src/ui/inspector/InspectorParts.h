#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class ActivationManager;
class AppState;
class Browsing;
class FolderLibrary;
class GoogleFontsState;
class LibraryState;
class UserLists;

// What the inspector column shows and acts on: the library (a face's family, its activation), the active
// set and the watched folders (what the activation section reads), the user's lists (the family's tags),
// the user's browsing (the face shown, and a face row or a similar font selects through it), the Google
// Fonts catalogue (a selected catalogue family is inspected in the library face's place) and the desktop
// (a licence's web page, a face's file). Whoever makes the column hands it these; each view keeps a copy.
struct InspectorParts {
    LibraryState& library;
    ActivationManager& activation;
    FolderLibrary& folderLibrary;
    UserLists& userLists;
    Browsing& browsing;
    GoogleFontsState& google;
    // A notice says when no program takes the page or the file.
    std::function<void(const QUrl&)> openWebPage;
    std::function<void(const QString&)> revealInFileManager;

    static InspectorParts of(AppState& state);
};

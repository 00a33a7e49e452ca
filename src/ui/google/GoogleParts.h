#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class AppState;
class Browsing;
class GoogleFontsState;
class LibraryState;

// What the Google Fonts views show and act on: the catalogue with its installs and previews, the library
// (a family it holds already is revealed there instead of installed), the user's browsing (the sample text
// and size, the view mode) and the desktop (a family's web page, its install folder). Whoever makes a
// Google view hands it these; each view keeps a copy.
struct GoogleParts {
    GoogleFontsState& google;
    LibraryState& library;
    Browsing& browsing;
    // A notice says when no program takes the page or the folder.
    std::function<void(const QUrl&)> openWebPage;
    std::function<void(const QString&)> revealInFileManager;

    static GoogleParts of(AppState& state);
};

#pragma once

#include <QUrl>

#include <functional>

class AdobeFontsState;
class AppState;
class Browsing;
class HostBridge;
class LibraryState;
class Notices;

// What the Adobe Fonts views show and act on: Creative Cloud's list as last read, the library (an active
// family shows, selects and is revealed as the library family it is installed as), the user's browsing
// (the selection, the sample text and size, the view mode), the host bridge and the notices (a sample
// dropped on a host's window is applied there and its result told), and the desktop (a family's page on
// Adobe Fonts). Whoever makes an Adobe view hands it these; each view keeps a copy.
struct AdobeParts {
    AdobeFontsState& adobe;
    LibraryState& library;
    Browsing& browsing;
    HostBridge& hostBridge;
    Notices& notices;
    // A notice says when no browser takes the page.
    std::function<void(const QUrl&)> openWebPage;

    static AdobeParts of(AppState& state);
};

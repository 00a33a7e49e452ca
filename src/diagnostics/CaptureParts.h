#pragma once

#include <QPointer>

class AppState;
class Browsing;
class GoogleFontsState;
class LibraryState;
class Stepping;

// What the scripted capture drives and reports: the user's browsing (the section, the view mode, the
// family revealed), the library (the family it waits for), the keyboard stepping and Google Fonts (its
// selected family). Held weakly: the capture may outlive the state that owns them, and ends once it goes.
struct CaptureParts {
    QPointer<Browsing> browsing;
    QPointer<LibraryState> library;
    QPointer<Stepping> stepping;
    QPointer<GoogleFontsState> google;

    // Whether every part is still there.
    bool present() const;

    static CaptureParts of(AppState& state);
};

#pragma once

#include <QObject>

#include <optional>

class AdobeFontsState;
class Browsing;
class GoogleFontsState;
class HostActions;
class LibraryState;
class Notices;
class VisibleFamilies;

// The main window's up and down arrows: they move the selection and the keyboard focus one family along
// the list the shown pane holds (the library's visible families, the Google Fonts pane's, the Adobe Fonts
// pane's), wrapping around at both ends, and with font shuffle on apply the family reached. Above the
// parts it moves, so that none of them reaches another for it.
class Stepping : public QObject {
    Q_OBJECT

public:
    Stepping(Browsing& browsing, const VisibleFamilies& visibleFamilies, GoogleFontsState& google,
        AdobeFontsState& adobe, HostActions& hostActions, const LibraryState& library, Notices& notices);

    // Up (−1) or down (+1) over the pane the sidebar shows; nothing over the duplicates.
    void step(int delta);
    void stepLibrary(int delta);
    void stepGoogle(int delta);
    void stepAdobe(int delta);

    // The position after `after` moved by `by`, wrapping around; no position starts just before the first
    // (forwards) or just after the last (backwards). `count` is never 0.
    static qsizetype index(std::optional<qsizetype> after, int by, qsizetype count);

private:
    // Raises the keyboard focus's step onto `family`: reaching the same family again is still a change.
    void focus(const QString& family);

    Browsing& m_browsing;
    const VisibleFamilies& m_visibleFamilies;
    GoogleFontsState& m_google;
    AdobeFontsState& m_adobe;
    HostActions& m_hostActions;
    const LibraryState& m_library;
    Notices& m_notices;
};

/*
 * Moves the selection by a number of steps through the list the sidebar shows, wrapping around at
 * both ends, and applies the family it reaches through HostActions. step chooses the list from the
 * sidebar's kind: the visible library families, the Google list, or Adobe families that have a
 * library counterpart. Each variant finds the current position by canonical name, computes the
 * next one with index, sets the selection, raises the keyboard focus and then applies.
 */
#include "app/Stepping.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/VisibleFamilies.h"
#include "platform/Text.h"

Stepping::Stepping(Browsing& browsing, const VisibleFamilies& visibleFamilies, GoogleFontsState& google,
    AdobeFontsState& adobe, HostActions& hostActions, const LibraryState& library, Notices& notices)
    : m_browsing(browsing)
    , m_visibleFamilies(visibleFamilies)
    , m_google(google)
    , m_adobe(adobe)
    , m_hostActions(hostActions)
    , m_library(library)
    , m_notices(notices)
{
}

// Wraps in both directions; count must be positive, and every caller returns on an empty list
// first.
qsizetype Stepping::index(std::optional<qsizetype> after, int by, qsizetype count)
{
    // With no current position, by 1 gives -1 + 1 = 0 and by -1 gives count - 1. Otherwise, for
    // count 5, 4 + 1 gives 0 and 0 - 1 gives ((-1 % 5) + 5) % 5 = 4.
    const qsizetype moved = after.value_or(by > 0 ? -1 : count) + by;
    return ((moved % count) + count) % count;
}

void Stepping::focus(const QString& family)
{
    const std::optional<Browsing::KeyboardFocus>& current = m_browsing.keyboardFocus();
    // The step number grows from the current focus, so each call is a new value even for the same
    // family.
    m_browsing.setKeyboardFocus(Browsing::KeyboardFocus { family, (current ? current->step : 0) + 1 });
}

void Stepping::step(int delta)
{
    switch (m_browsing.sidebarSelection().kind()) {
    case SidebarSelection::Kind::googleFonts:
        stepGoogle(delta);
        return;
    case SidebarSelection::Kind::adobeFonts:
        stepAdobe(delta);
        return;
    // The duplicates view has nothing to step through.
    case SidebarSelection::Kind::duplicates:
        return;
    default:
        stepLibrary(delta);
    }
}

void Stepping::stepLibrary(int delta)
{
    const QList<FontFamily> families = m_visibleFamilies.families();
    if (families.isEmpty())
        return;
    // A selected family that the filters hide counts as no selection.
    std::optional<qsizetype> current;
    if (const std::optional<QString>& selected = m_browsing.selectedFamily()) {
        for (qsizetype i = 0; i < families.size(); ++i) {
            if (Text::canonicallyEqual(families.at(i).name, *selected)) {
                current = i;
                break;
            }
        }
    }
    // The selected face is always the family's representative.
    const FontFamily& family = families.at(index(current, delta, families.size()));
    m_browsing.setSelectedFamily(family.name);
    m_browsing.setSelectedFace(family.representative().postScriptName);
    // The raised step makes reaching the same family again a change the lists still follow.
    focus(family.name);
    // This path applies on every step; stepGoogle checks shuffleActive first.
    m_hostActions.applyShuffled(family.representative());
}

void Stepping::stepGoogle(int delta)
{
    // The Google selection lives in the Google state, not in Browsing.
    const QList<GoogleFontFamily> families = m_google.googleArrowFamilies();
    if (families.isEmpty())
        return;
    std::optional<qsizetype> current;
    if (const std::optional<QString>& selected = m_google.googleSelectedFamily()) {
        for (qsizetype i = 0; i < families.size(); ++i) {
            if (Text::canonicallyEqual(families.at(i).family, *selected)) {
                current = i;
                break;
            }
        }
    }
    const GoogleFontFamily reached = families.at(index(current, delta, families.size()));
    m_google.setGoogleSelectedFamily(reached.family);
    focus(reached.family);
    // Without shuffle, a Google step only moves the selection.
    if (!m_hostActions.shuffleActive())
        return;
    // Only a family installed in the library can be applied; otherwise the feedback says to install it.
    if (const std::optional<FontFamily> installed = m_library.familyNamed(reached.family)) {
        m_hostActions.applyShuffled(installed->representative());
        return;
    }
    m_notices.setApplyFeedback(HostBridge::ApplyResult::failed(
        tr("« %1 » n'est pas installée : installez-la pour l'appliquer.").arg(reached.shownName())));
}

void Stepping::stepAdobe(int delta)
{
    // The Adobe name gives the row to focus, and the library family gives what is selected and
    // applied.
    struct Pair {
        QString adobeName;
        FontFamily library;
    };
    QList<Pair> pairs;
    for (const AdobeFontFamily& family : m_adobe.adobeArrowFamilies()) {
        // Adobe families with no library counterpart are skipped, so stepping never reaches them.
        if (std::optional<FontFamily> library = m_adobe.glyphoraFamily(family))
            pairs.append({ family.name, std::move(*library) });
    }
    if (pairs.isEmpty())
        return;
    std::optional<qsizetype> current;
    // Browsing holds library names, so the current position is found by the library family's name.
    if (const std::optional<QString>& selected = m_browsing.selectedFamily()) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            if (Text::canonicallyEqual(pairs.at(i).library.name, *selected)) {
                current = i;
                break;
            }
        }
    }
    // A copy: the setters below tell the views, which may publish a new list.
    const Pair pair = pairs.at(index(current, delta, pairs.size()));
    m_browsing.setSelectedFamily(pair.library.name);
    m_browsing.setSelectedFace(pair.library.representative().postScriptName);
    // The Adobe list knows its rows by their Adobe names.
    focus(pair.adobeName);
    m_hostActions.applyShuffled(pair.library.representative());
}

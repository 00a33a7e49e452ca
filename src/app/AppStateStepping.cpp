#include "app/AdobeFontsState.h"
#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"

void AppState::step(int delta)
{
    switch (m_sidebarSelection.kind()) {
    case SidebarSelection::Kind::googleFonts:
        google().stepGoogle(delta);
        return;
    case SidebarSelection::Kind::adobeFonts:
        adobe().stepAdobe(delta);
        return;
    case SidebarSelection::Kind::duplicates:
        return;
    default:
        stepLibrary(delta);
    }
}

qsizetype AppState::index(std::optional<qsizetype> after, int by, qsizetype count)
{
    const qsizetype moved = after.value_or(by > 0 ? -1 : count) + by;
    return ((moved % count) + count) % count;
}

void AppState::stepLibrary(int delta)
{
    const QList<FontFamily> families = visibleFamilies();
    if (families.isEmpty())
        return;
    // A selected family that the filters hide counts as no selection.
    std::optional<qsizetype> current;
    if (m_selectedFamily) {
        for (qsizetype i = 0; i < families.size(); ++i) {
            if (Text::canonicallyEqual(families.at(i).name, *m_selectedFamily)) {
                current = i;
                break;
            }
        }
    }
    const FontFamily& family = families.at(index(current, delta, families.size()));
    setSelectedFamily(family.name);
    setSelectedFace(family.representative().postScriptName);
    // The raised step makes reaching the same family again a change the lists still follow.
    setKeyboardFocus(KeyboardFocus { family.name, (m_keyboardFocus ? m_keyboardFocus->step : 0) + 1 });
    hostActions().applyShuffled(family.representative());
}

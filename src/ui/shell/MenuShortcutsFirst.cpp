#include "ui/shell/MenuShortcutsFirst.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

bool holds(const QList<QAction*>& actions, const QKeySequence& sequence)
{
    for (const QAction* action : actions) {
        if (!action->isEnabled() || action->isSeparator())
            continue;
        if (action->shortcuts().contains(sequence))
            return true;
        if (const QMenu* menu = action->menu(); menu && holds(menu->actions(), sequence))
            return true;
    }
    return false;
}

} // namespace

MenuShortcutsFirst::MenuShortcutsFirst(QMainWindow& window)
    : QObject(&window)
    , m_window(window)
{
}

bool MenuShortcutsFirst::isMenuShortcut(const QMainWindow& window, const QKeyEvent& key)
{
    const auto* bar = qobject_cast<const QMenuBar*>(window.menuWidget());
    if (!bar || key.key() == 0 || key.key() == Qt::Key_unknown)
        return false;
    // The keypad flag tells where a key is, not which key it is: the menus' shortcuts never carry it.
    const QKeySequence sequence(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    return holds(bar->actions(), sequence);
}

bool MenuShortcutsFirst::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks the focused widget, and then its parents, whether it takes a key for itself before it looks for a
    // shortcut: an override left unaccepted lets the shortcut act.
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(watched);
    if (widget->window() != &m_window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!isMenuShortcut(m_window, *key))
        return false;
    key->ignore();
    return true;
}

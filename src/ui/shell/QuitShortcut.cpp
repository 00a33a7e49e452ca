#include "ui/shell/QuitShortcut.h"

#include <QKeyEvent>

QuitShortcut::QuitShortcut(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(std::move(quit))
{
}

bool QuitShortcut::eventFilter(QObject* watched, QEvent* event)
{
    // A shortcut that acted never arrives as a key press: what comes here reached a widget unhandled.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->keyCombination() != QKeyCombination(Qt::ControlModifier, Qt::Key_Q) || key->isAutoRepeat())
        return false;
    if (m_quit)
        m_quit();
    return true;
}

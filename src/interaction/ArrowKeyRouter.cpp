#include "interaction/ArrowKeyRouter.h"

#include "platform/MainThread.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <algorithm>

ArrowKeyRouter& ArrowKeyRouter::shared()
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    // Parented to nothing: it outlives every window and is never deleted before the application.
    static ArrowKeyRouter* router = new ArrowKeyRouter;
    return *router;
}

ArrowKeyRouter::ArrowKeyRouter(QObject* parent)
    : QObject(parent)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
}

ArrowKeyRouter::~ArrowKeyRouter()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void ArrowKeyRouter::start(StepHandler handler)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    m_step = std::move(handler);
    if (m_installed)
        return;
    qApp->installEventFilter(this);
    m_installed = true;
}

void ArrowKeyRouter::registerWindow(QWidget* window)
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    if (!window || isRegistered(window))
        return;
    m_windows.removeAll(QPointer<QWidget>());
    m_windows.append(window);
}

bool ArrowKeyRouter::isRegistered(const QWidget* window) const
{
    GLYPHORA_ASSERT_MAIN_THREAD();
    return window
        && std::any_of(m_windows.cbegin(), m_windows.cend(), [&](const QPointer<QWidget>& w) { return w == window; });
}

bool ArrowKeyRouter::isTextEditor(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo && combo->isEditable();
}

int ArrowKeyRouter::stepFor(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag comes with arrows on some keyboards, the group switch with some layouts.
    if (modifiers & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier))
        return 0;
    if (key == Qt::Key_Up)
        return -1;
    if (key == Qt::Key_Down)
        return 1;
    return 0;
}

QWidget* ArrowKeyRouter::registeredWindowOf(QObject* receiver) const
{
    // Key presses reach the window system's window first, then the focus widget and its parents.
    if (receiver->isWidgetType()) {
        QWidget* window = static_cast<QWidget*>(receiver)->window();
        return isRegistered(window) ? window : nullptr;
    }
    if (auto* handle = qobject_cast<QWindow*>(receiver)) {
        for (const QPointer<QWidget>& window : m_windows) {
            if (window && window->windowHandle() == handle)
                return window;
        }
    }
    return nullptr;
}

bool ArrowKeyRouter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_step)
        return false;
    const auto* press = static_cast<const QKeyEvent*>(event);
    const int step = stepFor(press->key(), press->modifiers());
    if (step == 0)
        return false;
    QWidget* window = registeredWindowOf(watched);
    if (!window)
        return false;
    // An editor that ignores an arrow hands the press on to its parents, and each of them passes through
    // this filter again: the window's focus decides, not only the widget the press has reached.
    if (isTextEditor(window->focusWidget())
        || (watched->isWidgetType() && isTextEditor(static_cast<QWidget*>(watched))))
        return false;
    // The handler may replace itself; it runs from a copy.
    const StepHandler handler = m_step;
    handler(step);
    return true;
}

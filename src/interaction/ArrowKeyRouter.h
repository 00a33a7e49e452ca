#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// Lets the plain up and down arrows step through the families of whatever list a window shows, whichever
// of its views holds the focus, except while text is being edited there.
//
// One application event filter, installed by the first start(), looks at every key press. An up or down
// press with no modifier (the keypad and group-switch flags do not count), in a registered window whose
// focus is not a text editor, calls the step handler with -1 or +1 and goes no further; anything else
// passes untouched. Windows are registered by an ArrowKeyWindowTracker inside them and held weakly: a
// closed and deleted window leaves by itself. Main thread only.
class ArrowKeyRouter : public QObject {
    Q_OBJECT

public:
    using StepHandler = std::function<void(int step)>;

    // The program's router, created on first use and kept for the life of the process.
    static ArrowKeyRouter& shared();

    explicit ArrowKeyRouter(QObject* parent = nullptr);
    ~ArrowKeyRouter() override;

    // Stores the handler, replacing any earlier one; the first call installs the event filter, later
    // calls only swap the handler.
    void start(StepHandler handler);
    bool isStarted() const { return m_installed; }

    // Adds the top-level window; adding it again changes nothing.
    void registerWindow(QWidget* window);
    bool isRegistered(const QWidget* window) const;

    // Editors that keep their own arrows: line edits, text edits, spin boxes, editable combo boxes.
    static bool isTextEditor(const QWidget* widget);
    // -1 for up, +1 for down, 0 for any other key or an arrow with a modifier held.
    static int stepFor(int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* registeredWindowOf(QObject* receiver) const;

    QList<QPointer<QWidget>> m_windows;
    StepHandler m_step;
    bool m_installed = false;
};

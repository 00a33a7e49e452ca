/*
 * Tests ArrowKeyRouter together with ArrowKeyWindowTracker. Once started with a handler, the
 * router takes plain Up and Down presses in registered windows and passes -1 or 1 to the handler,
 * so the focused widget does not move. Presses with Shift, Control, Alt or Meta, other keys,
 * presses in text editors and presses in unregistered windows reach the widget as usual; so do all
 * presses made before start. A tracker registers the window it is parented to, and deleting a
 * window removes it from the router.
 */
#include "interaction/ArrowKeyRouter.h"
#include "interaction/ArrowKeyWindowTracker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

// A window of focusable widgets; the tracker registers it with the test's own router.
struct TestWindow {
    // A null router leaves the window without a tracker, so it stays unregistered.
    explicit TestWindow(ArrowKeyRouter* router)
    {
        auto* layout = new QVBoxLayout(&window);
        list = new QListWidget(&window);
        list->addItems({ "un", "deux", "trois" });
        // Starting on the middle row lets a Down press that reaches the list show up as row 2.
        list->setCurrentRow(1);
        lineEdit = new QLineEdit(&window);
        textEdit = new QTextEdit(&window);
        plainTextEdit = new QPlainTextEdit(&window);
        spinBox = new QSpinBox(&window);
        spinBox->setValue(5);
        editableCombo = new QComboBox(&window);
        editableCombo->setEditable(true);
        editableCombo->addItems({ "a", "b", "c" });
        plainCombo = new QComboBox(&window);
        plainCombo->addItems({ "a", "b", "c" });
        plainCombo->setCurrentIndex(1);
        for (QWidget* widget : std::initializer_list<QWidget*> {
                 list, lineEdit, textEdit, plainTextEdit, spinBox, editableCombo, plainCombo })
            layout->addWidget(widget);
        // The tracker is a child of the window and registers it with this router.
        if (router)
            new ArrowKeyWindowTracker(&window, router);
        window.resize(300, 500);
        window.show();
        window.activateWindow();
        // Presses go to the window handle, so the window must be active first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A press as the window system delivers it: to the window, then to its focus widget.
    void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        focus->setFocus();
        // Delivered to the window handle rather than to the focus widget, so the router can see
        // the press on its way to the focused widget.
        QTest::keyClick(window.windowHandle(), key, modifiers);
    }

    QWidget window;
    QListWidget* list;
    QLineEdit* lineEdit;
    QTextEdit* textEdit;
    QPlainTextEdit* plainTextEdit;
    QSpinBox* spinBox;
    QComboBox* editableCombo;
    QComboBox* plainCombo;
};

class ArrowKeyRouterTest : public ::testing::Test {
protected:
    void start()
    {
        // Records each step in the order the presses arrive.
        router.start([this](int step) { steps.push_back(step); });
    }

    ArrowKeyRouter router;
    std::vector<int> steps;
};

TEST_F(ArrowKeyRouterTest, plainArrowsStepAndGoNoFurtherWhileModifiedOrOtherKeysPass)
{
    start();
    TestWindow test(&router);
    ASSERT_TRUE(router.isRegistered(&test.window));
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int> steps;
        // -1 leaves the row unchecked for that case.
        int listRow; // where the focused list's current row ends
    };
    // Keypad and GroupSwitch modifiers still count as plain presses and give steps. Shift and
    // Control Down pass through and move the list from row 1 to row 2. Alt, Meta and Left give no
    // step, and their row is not checked.
    const Case cases[] = {
        { "down", Qt::Key_Down, Qt::NoModifier, { 1 }, 1 },
        { "up", Qt::Key_Up, Qt::NoModifier, { -1 }, 1 },
        { "keypad down", Qt::Key_Down, Qt::KeypadModifier, { 1 }, 1 },
        { "group switch up", Qt::Key_Up, Qt::GroupSwitchModifier, { -1 }, 1 },
        { "shift down", Qt::Key_Down, Qt::ShiftModifier, {}, 2 },
        { "control down", Qt::Key_Down, Qt::ControlModifier, {}, 2 },
        { "alt up", Qt::Key_Up, Qt::AltModifier, {}, -1 },
        { "meta up", Qt::Key_Up, Qt::MetaModifier, {}, -1 },
        { "end", Qt::Key_End, Qt::NoModifier, {}, 2 },
        { "left", Qt::Key_Left, Qt::NoModifier, {}, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        steps.clear();
        // Reset before each case, so each row check starts from row 1.
        test.list->setCurrentRow(1);
        test.press(test.list, c.key, c.modifiers);
        EXPECT_EQ(steps, c.steps);
        if (c.listRow >= 0) {
            EXPECT_EQ(test.list->currentRow(), c.listRow);
        }
    }
}

TEST_F(ArrowKeyRouterTest, textEditorsKeepTheirArrows)
{
    start();
    TestWindow test(&router);
    for (QWidget* editor : std::initializer_list<QWidget*> {
             test.lineEdit, test.textEdit, test.plainTextEdit, test.spinBox, test.editableCombo }) {
        SCOPED_TRACE(editor->metaObject()->className());
        test.press(editor, Qt::Key_Down);
        test.press(editor, Qt::Key_Up);
        EXPECT_TRUE(steps.empty());
    }
    // The loop's Down and Up cancel out on the spin box, so this Up takes it from 5 to 6, showing
    // that the key reached it.
    test.press(test.spinBox, Qt::Key_Up);
    EXPECT_EQ(test.spinBox->value(), 6);

    // A combo box the user cannot type into is not an editor: the arrows step, the choice stays.
    test.press(test.plainCombo, Qt::Key_Down);
    EXPECT_EQ(steps, std::vector<int> { 1 });
    // The step is consumed, so the selection stays at index 1.
    EXPECT_EQ(test.plainCombo->currentIndex(), 1);
}

TEST_F(ArrowKeyRouterTest, windowsWithoutATrackerAndPressesBeforeStartPassThrough)
{
    TestWindow unregistered(nullptr);
    TestWindow registered(&router);
    registered.press(registered.list, Qt::Key_Down);
    EXPECT_TRUE(steps.empty());
    // Before start, the press passes through to the list, moving it from row 1 to row 2.
    EXPECT_EQ(registered.list->currentRow(), 2);

    start();
    unregistered.press(unregistered.list, Qt::Key_Down);
    EXPECT_TRUE(steps.empty());
    // Even after start, a window with no tracker lets Down reach its list.
    EXPECT_EQ(unregistered.list->currentRow(), 2);
    registered.press(registered.list, Qt::Key_Up);
    EXPECT_EQ(steps, std::vector<int> { -1 });
}

TEST_F(ArrowKeyRouterTest, startingTwiceRoutesEachPressOnceToTheLastHandler)
{
    start();
    std::vector<int> second;
    // The second start replaces the handler, so steps stays empty and each press is counted once
    // in second.
    router.start([&second](int step) { second.push_back(step); });
    TestWindow test(&router);
    test.press(test.list, Qt::Key_Down);
    test.press(test.list, Qt::Key_Down);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(second, (std::vector<int> { 1, 1 }));
}

TEST_F(ArrowKeyRouterTest, aDeletedWindowLeavesTheRouterAndATrackerRegistersItsNewWindow)
{
    start();
    auto window = std::make_unique<QWidget>();
    auto* tracker = new ArrowKeyWindowTracker(window.get(), &router);
    EXPECT_TRUE(router.isRegistered(window.get()));

    QWidget other;
    // Reparenting the tracker registers its new parent.
    tracker->setParent(&other);
    EXPECT_TRUE(router.isRegistered(&other));
    // Moving the tracker away does not unregister the window it left.
    EXPECT_TRUE(router.isRegistered(window.get()));
    const QWidget* gone = window.get();
    // Deleting the window unregisters it. gone is only compared by address, never dereferenced.
    window.reset();
    EXPECT_FALSE(router.isRegistered(gone));
}

} // namespace

// The program's main window on a display of its own, with Qt's xcb platform: there a text field has the X11 key
// bindings (Ctrl+E moves to the end of the line, Ctrl+U and Ctrl+K delete), which the test programs' offscreen
// platform never gives it. Run in the environment the test gives it (a sandboxed home over the fixture fonts), it
// waits for the library, selects the family « Glyphora Fixture », and in each of the toolbar's text fields (the
// sample text, then the search, each holding that name) presses every shortcut of the window's menus, then some of
// the field's own editing keys.
// Each menu command's work is replaced by a count, so no dialog opens and nothing quits. One line a key:
//   <field> <key> menu     the menu's command acted
//   <field> <key> field    the field took the key (its text, cursor or selection changed)
//   <field> <key> none     neither
// then "done". Exit status 0 once the window was up and active, 1 when it never was.
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "platform/FontConfig.h"
#include "platform/Settings.h"
#include "platform/WorkPools.h"
#include "ui/shell/GlyphoraApp.h"
#include "ui/shell/LibrarySearchField.h"
#include "ui/shell/MainToolbar.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PreviewTextField.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kWaitMs = 30000;
// The family selected, and the text in the fields: the search keeps it in view.
const QString kFamily = QStringLiteral("Glyphora Fixture");
constexpr int kCursor = 8;

void answer(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void collect(const QList<QAction*>& actions, QList<QAction*>& into)
{
    for (QAction* action : actions) {
        if (!action->shortcuts().isEmpty())
            into.append(action);
        if (action->menu())
            collect(action->menu()->actions(), into);
    }
}

} // namespace

int main(int argc, char** argv)
{
    FontConfig::reinitialize();
    QApplication application(argc, argv);
    Settings settings;
    int status = 1;
    {
        GlyphoraApp glyphora(settings);
        MainWindow& window = glyphora.mainWindow();
        QList<QAction*> commands;
        collect(window.menuBar()->actions(), commands);
        int acted = 0;
        for (QAction* command : std::as_const(commands)) {
            QObject::disconnect(command, &QAction::triggered, nullptr, nullptr);
            QObject::connect(command, &QAction::triggered, [&acted] { ++acted; });
        }
        glyphora.showMainWindow();
        LibraryState& library = glyphora.state().library();
        const bool ready = QTest::qWaitForWindowActive(&window, kWaitMs)
            && QTest::qWaitFor([&] { return !library.isIndexing() && library.familyNamed(kFamily); }, kWaitMs);
        if (ready) {
            status = 0;
            glyphora.state().browsing().setSelectedFamily(kFamily);
            const QList<QKeySequence> editing { QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_U),
                QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_End) };
            QList<QKeySequence> keys;
            for (const QAction* command : std::as_const(commands))
                keys += command->shortcuts();
            keys += editing;
            const std::pair<const char*, QLineEdit*> fields[] = {
                { "sample", window.toolbar()->previewTextField()->lineEdit() },
                { "search", window.toolbar()->searchField()->lineEdit() },
            };
            for (const auto& [name, field] : fields) {
                for (const QKeySequence& key : std::as_const(keys)) {
                    field->setFocus(Qt::OtherFocusReason);
                    field->setText(kFamily);
                    field->setCursorPosition(kCursor);
                    const int before = acted;
                    QTest::keySequence(field, key);
                    QString outcome = QStringLiteral("none");
                    if (acted != before)
                        outcome = QStringLiteral("menu");
                    else if (field->text() != kFamily || field->cursorPosition() != kCursor || field->hasSelectedText())
                        outcome = QStringLiteral("field");
                    answer(QStringLiteral("%1 %2 %3")
                               .arg(QLatin1String(name), key.toString(QKeySequence::PortableText), outcome));
                }
            }
            answer(QStringLiteral("done"));
        }
    }
    return WorkPools::finishQuit(status, [&settings] { settings.sync(); });
}

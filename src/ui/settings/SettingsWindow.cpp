#include "ui/settings/SettingsWindow.h"

#include "ui/settings/SettingsView.h"

#include <QAction>
#include <QVBoxLayout>

// Wraps a SettingsView in a fixed-size top-level window that closes on Escape or Ctrl+W and takes
// its title from the current tab; present brings it forward.
SettingsWindow::SettingsWindow(const SettingsView::Sources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(new SettingsView(sources, this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(kWidth, kHeight);
    // Closed from the keyboard as the desktop's dialogs are.
    auto* close = new QAction(this);
    close->setObjectName(QStringLiteral("closeSettingsAction"));
    close->setShortcuts({ QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W) });
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The action must be added to the window for its shortcuts to fire while the window has focus.
    addAction(close);
    const auto followTab = [this] { setWindowTitle(m_view->currentLabel()); };
    connect(m_view, &QTabWidget::currentChanged, this, followTab);
    // Called once so the title matches the restored tab before any tab change.
    followTab();
}

void SettingsWindow::present()
{
    // raise and activateWindow bring an already open window to the front and give it focus.
    show();
    raise();
    activateWindow();
}

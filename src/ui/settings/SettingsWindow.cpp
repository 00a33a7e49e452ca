#include "ui/settings/SettingsWindow.h"

#include "ui/settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(const SettingsView::Sources& sources, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(new SettingsView(sources, this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(kWidth, kHeight);
    const auto followTab = [this] { setWindowTitle(m_view->currentLabel()); };
    connect(m_view, &QTabWidget::currentChanged, this, followTab);
    followTab();
}

void SettingsWindow::present()
{
    show();
    raise();
    activateWindow();
}

#include "ui/settings/SettingsView.h"

#include "platform/Settings.h"
#include "ui/settings/AppsSettingsTab.h"
#include "ui/settings/GeneralSettingsTab.h"
#include "ui/widgets/Symbols.h"

#include <QScrollArea>
#include <QTabBar>

namespace {

// The form scrolls when the window is too short for it (a long caption in a wider font).
QScrollArea* scrolling(QWidget* content, QWidget* parent)
{
    // The content widens to the area's width and only scrolls vertically.
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace

// Builds the two tabs, each inside a scroll area and tagged with a fixed string, then opens the
// tab stored in Settings and writes the new tag each time the current tab changes. Tags, rather
// than indexes or labels, are what gets stored, so reordering the tabs or translating their labels
// keeps the stored choice. The tabs are created without a parent here; QScrollArea::setWidget in
// scrolling makes them children of their scroll areas.
SettingsView::SettingsView(const Sources& sources, QWidget* parent)
    : QTabWidget(parent)
    , m_settings(sources.settings)
    , m_general(new GeneralSettingsTab(sources.library, sources.updater, sources.settings))
    , m_apps(new AppsSettingsTab(sources.hostApps, sources.settings))
{
    setObjectName(QStringLiteral("settingsView"));
    setDocumentMode(true);
    const int general = addTab(scrolling(m_general, this), Symbols::icon(QStringLiteral("gearshape")), tr("Général"));
    const int apps = addTab(
        scrolling(m_apps, this), Symbols::icon(QStringLiteral("app.connected.to.app.below.fill")), tr("Applications"));
    // The tag rides on the tab as data, so the handler below can store it from the index alone.
    tabBar()->setTabData(general, QLatin1String(kGeneralTag));
    tabBar()->setTabData(apps, QLatin1String(kAppsTag));

    const QString stored = m_settings.string(QLatin1String(kTabKey)).value_or(QString());
    // "apps" opens Applications; an empty, missing or unknown value such as "general" or "x" opens
    // Général.
    setCurrentIndex(stored == QLatin1String(kAppsTag) ? apps : general);
    // Connected after the restore, so opening on the stored tab writes nothing.
    connect(this, &QTabWidget::currentChanged, this,
        [this](int index) { m_settings.setValue(QLatin1String(kTabKey), tabBar()->tabData(index).toString()); });
}

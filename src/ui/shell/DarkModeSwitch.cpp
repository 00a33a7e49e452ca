/*
 * Lets the user store a light or dark choice from the toolbar, and shows which scheme is in
 * effect. Both the switch and the menu's follow-system item go through choose. choose writes the
 * setting, reapplies the appearance with the desktop's current preference, then refreshes the
 * switch and the menu. followPalette also runs on every palette change, so the symbol tint and the
 * switch track changes made elsewhere.
 */
#include "ui/shell/DarkModeSwitch.h"

#include "platform/SystemColorScheme.h"
#include "ui/shell/AppAppearance.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/MiniSwitch.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

DarkModeSwitch::DarkModeSwitch(Settings& settings, const SystemColorScheme& system, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_system(system)
    , m_sun(new QLabel(this))
    , m_moon(new QLabel(this))
    , m_switch(new MiniSwitch(this))
    , m_menu(new QMenu(this))
{
    setObjectName(QStringLiteral("DarkModeSwitch"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_switch->setAccessibleName(tr("Mode sombre"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_sun, 0, Qt::AlignVCenter);
    layout->addWidget(m_switch, 0, Qt::AlignVCenter);
    layout->addWidget(m_moon, 0, Qt::AlignVCenter);

    HoverHelp::attach(this, { "DarkModeSwitch", QT_TRANSLATE_NOOP("DarkModeSwitch", "Mode clair / sombre") },
        { "DarkModeSwitch", QT_TRANSLATE_NOOP("DarkModeSwitch", "Clic droit : suivre le réglage du système.") });

    // The empty text means follow the desktop, because schemeFor falls back to the system
    // preference for it.
    m_followSystem = m_menu->addAction(tr("Suivre le système"), this, [this] { choose(QString()); });
    connect(m_switch, &MiniSwitch::clicked, this,
        [this](bool on) { choose(on ? QStringLiteral("dark") : QStringLiteral("light")); });

    followPalette();
    updateMenu();
}

void DarkModeSwitch::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A palette change re-tints both symbols and resyncs the switch to the scheme now in effect.
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

void DarkModeSwitch::contextMenuEvent(QContextMenuEvent* event)
{
    // Rechecked before each popup, so the item reflects the setting even if it changed since the
    // last choice.
    updateMenu();
    m_menu->popup(event->globalPos());
    event->accept();
}

void DarkModeSwitch::choose(const QString& value)
{
    AppAppearance::store(m_settings, value);
    // The desktop's preference is read at the moment of the choice; it only matters when the value
    // is not "dark" or "light".
    AppAppearance::apply(value, m_system.prefersDark());
    followPalette();
    updateMenu();
}

void DarkModeSwitch::followPalette()
{
    const QColor tint = Styles::secondaryLabel(palette());
    Symbols::setSymbol(m_sun, QStringLiteral("sun.max"), kSymbolSize, tint);
    Symbols::setSymbol(m_moon, QStringLiteral("moon"), kSymbolSize, tint);
    // The application's palette changes at once; the widgets' own copies follow a moment later.
    m_switch->setChecked(AppAppearance::schemeOf(QApplication::palette()) == AppAppearance::Scheme::dark);
}

void DarkModeSwitch::updateMenu()
{
    // Only the empty text disables the item. A stored value other than "dark" or "light" also
    // follows the system, yet leaves the item enabled.
    m_followSystem->setEnabled(!AppAppearance::stored(m_settings).isEmpty());
}

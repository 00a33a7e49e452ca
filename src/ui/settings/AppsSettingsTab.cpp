/*
 * Builds the Applications tab: two switches that write their Settings key on each change, a group
 * with one row per host application (status dot, icon, name, status caption), and a box of notes.
 * The constructor builds every widget first, then fills the rows with refreshHosts, colours them
 * with drawColours, and syncs the shortcut switch with followHotKey, both now and each time
 * HotKeyCenter reports a new registration. The rows are kept in m_rows so that refreshHosts, which
 * also runs on every show, and drawColours can reach them again. StatusDot keeps its state in a
 * widget property that its paint reads.
 */
#include "ui/settings/AppsSettingsTab.h"

#include "bridge/HostApps.h"
#include "platform/Settings.h"
#include "ui/host/HostAppIcon.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kDotSize = 7;
constexpr int kIconSize = 17;
// Multiplies the secondary colour's own alpha rather than replacing it: an opaque colour ends at
// 0.4, a half-transparent one at 0.2.
constexpr qreal kAbsentDotOpacity = 0.4;
constexpr int kMargin = 8;
constexpr int kSectionSpacing = 6;
constexpr int kRowSpacing = 2;

// The filled circle before a host: green when installed, else the secondary colour, faint.
class StatusDot : public QWidget {
public:
    // Starts as not installed, so the dot draws faint until refreshHosts calls setInstalled.
    explicit StatusDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("installedDot"));
        setFixedSize(kDotSize, kDotSize);
        setProperty("installed", false);
    }

    void setInstalled(bool installed)
    {
        // paintEvent reads this property, and update() schedules the repaint that shows the new
        // state.
        setProperty("installed", installed);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is chosen at paint time from the current palette, so a palette change plus a
        // repaint is enough to follow light or dark appearance.
        QColor fill = Styles::green();
        if (!property("installed").toBool()) {
            fill = Styles::secondaryLabel(palette());
            fill.setAlphaF(fill.alphaF() * kAbsentDotOpacity);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // No pen and antialiasing, so the circle fills the whole 7 by 7 widget with a smooth edge.
        painter.drawEllipse(QRectF(rect()));
    }
};

} // namespace

AppsSettingsTab::AppsSettingsTab(HostApps& hosts, Settings& settings, QWidget* parent)
    : QWidget(parent)
    , m_hosts(hosts)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("appsSettings"));
    auto* layout = new QVBoxLayout(this);
    // Tight enough for every section to fit the window's fixed height without scrolling.
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kSectionSpacing);
    QWidget* hotKey = buildToggle(kApplyHotKeyKey, tr("Raccourci global d'application"),
        tr("Ctrl+Alt+V applique la police sélectionnée à votre sélection dans l'application au premier plan "
           "(DaVinci Resolve ; les applications Adobe ne fonctionnent pas sous Linux)."),
        QStringLiteral("hotKey"));
    // buildToggle names its check box after the name it is given plus "Toggle", so this lookup
    // only works while both say "hotKey"; followHotKey dereferences the result.
    m_hotKeyToggle = hotKey->findChild<QCheckBox*>(QStringLiteral("hotKeyToggle"));
    // Sits in the shortcut's own group, under its caption; followHotKey fills it and shows it only
    // when the shortcut cannot work.
    m_hotKeyReason = new QLabel(hotKey);
    m_hotKeyReason->setObjectName(QStringLiteral("hotKeyReason"));
    m_hotKeyReason->setTextFormat(Qt::PlainText);
    m_hotKeyReason->setFont(Styles::font(Styles::kCaption));
    m_hotKeyReason->setWordWrap(true);
    hotKey->layout()->addWidget(m_hotKeyReason);
    layout->addWidget(hotKey);
    layout->addWidget(buildToggle(kAutoActivateMissingKey,
        tr("Activer les polices manquantes à l'ouverture d'un document"),
        tr("Quand vous ouvrez un document dans Photoshop, Illustrator ou InDesign, Glyphora active les polices dont "
           "il a besoin si elles se trouvent dans un dossier surveillé. Ces applications ne fonctionnent pas sous "
           "Linux."),
        QStringLiteral("autoActivate")));
    layout->addWidget(buildHostsGroup());

    auto* notes = new QGroupBox(this);
    auto* notesLayout = new QVBoxLayout(notes);
    QLabel* bridgeNotes
        = m_secondary.caption(tr("Adobe : Photoshop, Illustrator, InDesign et After Effects ne fonctionnent pas "
                                 "sous Linux. DaVinci Resolve : activez Préférences > Système > Général > "
                                 "Scripting externe : Local ; depuis la version 21.1, le scripting demande "
                                 "DaVinci Resolve Studio."),
            notes);
    bridgeNotes->setObjectName(QStringLiteral("bridgeNotes"));
    notesLayout->addWidget(bridgeNotes);
    layout->addWidget(notes);
    layout->addStretch(1);
    // Runs after every row and the reason label exist, since refreshHosts and drawColours walk
    // m_rows and drawColours colours m_hotKeyReason.
    refreshHosts();
    drawColours();
    connect(&HotKeyCenter::shared(), &HotKeyCenter::registrationChanged, this, &AppsSettingsTab::followHotKey);
    // Called once here so the switch is right before any registrationChanged signal arrives.
    followHotKey();
}

std::optional<QString> AppsSettingsTab::hotKeyUnavailableReason(
    bool x11Session, HotKeyCenter::Registration registration)
{
    // The session check comes first: without X11 that reason is shown even when the registration
    // is also refused. With X11 and any registration other than refused, the result is empty.
    if (!x11Session)
        return tr("Raccourci indisponible : il demande une session X11.");
    if (registration == HotKeyCenter::Registration::refused)
        return tr("Raccourci indisponible : Ctrl+Alt+V est déjà pris par un autre programme.");
    return std::nullopt;
}

void AppsSettingsTab::followHotKey()
{
    const std::optional<QString> reason
        = hotKeyUnavailableReason(HotKeyCenter::isAvailable(), HotKeyCenter::shared().registration());
    // Without the blocker, setChecked would emit toggled and buildToggle's handler would write
    // false into Settings, losing the stored choice while the shortcut is unavailable.
    const QSignalBlocker blocker(m_hotKeyToggle);
    m_hotKeyToggle->setEnabled(!reason);
    // Checked only when the shortcut can work and the stored value is true, or absent, since it
    // defaults to true.
    m_hotKeyToggle->setChecked(!reason && m_settings.boolean(QLatin1String(kApplyHotKeyKey)).value_or(true));
    m_hotKeyReason->setText(reason.value_or(QString()));
    m_hotKeyReason->setVisible(reason.has_value());
}

// Builds a group holding a check box and its caption, named from the name given, for example
// "autoActivateToggle" and "autoActivateCaption".
QWidget* AppsSettingsTab::buildToggle(
    const char* key, const QString& title, const QString& explanation, const QString& name)
{
    auto* group = new QGroupBox(this);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(kRowSpacing);
    auto* toggle = new QCheckBox(title, group);
    toggle->setObjectName(name + QStringLiteral("Toggle"));
    // A key missing from Settings reads as on.
    toggle->setChecked(m_settings.boolean(QLatin1String(key)).value_or(true));
    // The handler keeps the raw key pointer, so the key must outlive the tab; the class's static
    // constexpr keys do.
    connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setValue(QLatin1String(key), on); });
    layout->addWidget(toggle);
    QLabel* below = m_secondary.caption(explanation, group);
    below->setObjectName(name + QStringLiteral("Caption"));
    layout->addWidget(below);
    return group;
}

QWidget* AppsSettingsTab::buildHostsGroup()
{
    auto* group = new QGroupBox(tr("État des ponts"), this);
    group->setObjectName(QStringLiteral("hostsGroup"));
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(kRowSpacing);
    // Rows are appended to m_rows in allCases order, the same order they appear on screen.
    for (const HostApp host : HostApp::allCases()) {
        auto* row = new QWidget(group);
        row->setObjectName(QStringLiteral("hostRow-") + host.rawValue());
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* dot = new StatusDot(row);
        rowLayout->addWidget(dot, 0, Qt::AlignVCenter);
        auto* icon = new HostAppIcon(m_hosts, host, kIconSize, row);
        icon->setObjectName(QStringLiteral("hostAppIcon"));
        rowLayout->addWidget(icon, 0, Qt::AlignVCenter);
        auto* name = new QLabel(host.displayName(), row);
        name->setObjectName(QStringLiteral("hostName"));
        rowLayout->addWidget(name, 0, Qt::AlignVCenter);
        rowLayout->addStretch(1);
        // Empty until refreshHosts gives it a status text.
        QLabel* status = m_secondary.caption(QString(), row);
        status->setObjectName(QStringLiteral("installedStatus"));
        status->setWordWrap(false);
        rowLayout->addWidget(status, 0, Qt::AlignVCenter);
        layout->addWidget(row);
        // The dot is stored as a plain QWidget; refreshHosts casts it back to StatusDot, so only
        // StatusDots may go in that field.
        m_rows.append({ host, dot, icon, status });
    }
    return group;
}

// For each row, asks HostApps again whether the host is installed, then sets the dot, refreshes
// the icon and dims it when the host is absent.
void AppsSettingsTab::refreshHosts()
{
    for (const HostRow& row : std::as_const(m_rows)) {
        const bool installed = m_hosts.isInstalled(row.host);
        static_cast<StatusDot*>(row.dot)->setInstalled(installed);
        row.icon->refresh();
        row.icon->setDimmed(!installed);
        // A host that does not run on Linux reads "unavailable" whatever isInstalled says; the dot
        // and icon still follow the installed state.
        if (!row.host.runsOnLinux())
            row.status->setText(tr("Indisponible sous Linux"));
        else
            row.status->setText(installed ? tr("Installée") : tr("Absente"));
    }
}

void AppsSettingsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only palette changes need a recolour; every other event keeps the base handling only.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void AppsSettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Looked up again on each show, so installs and removals made while the tab was hidden appear.
    refreshHosts();
}

void AppsSettingsTab::drawColours()
{
    // Captions go to the new secondary colour; the dots only need a repaint, because they pick
    // their colour while painting.
    m_secondary.recolour(palette());
    for (const HostRow& row : std::as_const(m_rows))
        row.dot->update();
    // The reason text uses orange adjusted by Styles::readable for the current palette.
    Styles::setTextColour(m_hotKeyReason, Styles::readable(Styles::orange(), palette()));
}

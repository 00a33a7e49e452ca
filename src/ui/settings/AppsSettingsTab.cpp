#include "ui/settings/AppsSettingsTab.h"

#include "bridge/HostApps.h"
#include "platform/Settings.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kDotSize = 7;
constexpr int kIconSize = 17;
constexpr qreal kAbsentDotOpacity = 0.4;
constexpr int kMargin = 8;
constexpr int kSectionSpacing = 6;
constexpr int kRowSpacing = 2;

// The filled circle before a host: green when installed, else the secondary colour, faint.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("installedDot"));
        setFixedSize(kDotSize, kDotSize);
        setProperty("installed", false);
    }

    void setInstalled(bool installed)
    {
        setProperty("installed", installed);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor fill = Styles::green();
        if (!property("installed").toBool()) {
            fill = Styles::secondaryLabel(palette());
            fill.setAlphaF(fill.alphaF() * kAbsentDotOpacity);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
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
    layout->addWidget(buildToggle(kApplyHotKeyKey, tr("Raccourci global d'application"),
        tr("Ctrl+Alt+V applique la police sélectionnée à votre sélection dans l'application au premier plan "
           "(Adobe ou DaVinci Resolve)."),
        QStringLiteral("hotKey")));
    layout->addWidget(buildToggle(kAutoActivateMissingKey,
        tr("Activer les polices manquantes à l'ouverture d'un document"),
        tr("Quand vous ouvrez un document dans Photoshop, Illustrator ou InDesign, Glyphora active les polices dont "
           "il a besoin si elles se trouvent dans un dossier surveillé."),
        QStringLiteral("autoActivate")));
    layout->addWidget(buildHostsGroup());

    auto* notes = new QGroupBox(this);
    auto* notesLayout = new QVBoxLayout(notes);
    notesLayout->addWidget(caption(tr("Adobe : chaque application demande une fois l'autorisation de recevoir des "
                                      "commandes de Glyphora. DaVinci Resolve : activez Préférences > Système > "
                                      "Général > Scripting externe : Local."),
        notes));
    layout->addWidget(notes);
    layout->addStretch(1);
    refreshHosts();
    drawColours();
}

QWidget* AppsSettingsTab::buildToggle(
    const char* key, const QString& title, const QString& explanation, const QString& name)
{
    auto* group = new QGroupBox(this);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(kRowSpacing);
    auto* toggle = new QCheckBox(title, group);
    toggle->setObjectName(name + QStringLiteral("Toggle"));
    toggle->setChecked(m_settings.boolean(QLatin1String(key)).value_or(true));
    connect(toggle, &QCheckBox::toggled, this, [this, key](bool on) { m_settings.setValue(QLatin1String(key), on); });
    layout->addWidget(toggle);
    QLabel* below = caption(explanation, group);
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
    for (const HostApp host : HostApp::allCases()) {
        auto* row = new QWidget(group);
        row->setObjectName(QStringLiteral("hostRow-") + host.rawValue());
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* dot = new StatusDot(row);
        rowLayout->addWidget(dot, 0, Qt::AlignVCenter);
        auto* icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("hostAppIcon"));
        icon->setFixedSize(kIconSize, kIconSize);
        rowLayout->addWidget(icon, 0, Qt::AlignVCenter);
        auto* name = new QLabel(host.displayName(), row);
        name->setObjectName(QStringLiteral("hostName"));
        rowLayout->addWidget(name, 0, Qt::AlignVCenter);
        rowLayout->addStretch(1);
        QLabel* status = caption(QString(), row);
        status->setObjectName(QStringLiteral("installedStatus"));
        status->setWordWrap(false);
        rowLayout->addWidget(status, 0, Qt::AlignVCenter);
        layout->addWidget(row);
        m_rows.append({ host, dot, icon, status });
    }
    return group;
}

QLabel* AppsSettingsTab::caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(Styles::kCaption));
    label->setWordWrap(true);
    m_secondary.append(label);
    return label;
}

void AppsSettingsTab::refreshHosts()
{
    for (const HostRow& row : std::as_const(m_rows)) {
        const bool installed = m_hosts.isInstalled(row.host);
        static_cast<StatusDot*>(row.dot)->setInstalled(installed);
        const std::optional<QIcon> icon = m_hosts.appIcon(row.host);
        row.icon->setPixmap(icon ? icon->pixmap(kIconSize, installed ? QIcon::Normal : QIcon::Disabled) : QPixmap());
        row.status->setText(installed ? tr("Installée") : tr("Absente"));
    }
}

void AppsSettingsTab::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

void AppsSettingsTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshHosts();
}

void AppsSettingsTab::drawColours()
{
    const QColor secondary = Styles::secondaryLabel(palette());
    for (QLabel* label : std::as_const(m_secondary)) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, secondary);
        label->setPalette(colours);
    }
    for (const HostRow& row : std::as_const(m_rows))
        row.dot->update();
}

/*
 * Builds the inspector section that applies the inspected face to a host application: a button row
 * per host from HostApp::allCases(), a hidden result line of icon and message, and a fixed hint.
 * refreshRunning fills the running and installed sets from the workspace, and showRows turns them
 * into each row's enabled state, dimming, arrow colour and hover help. A click calls apply, which
 * sets m_working and starts the runApply coroutine. When the bridge answers, finish stores the
 * result with the id of the face it was made for, clears m_working and redraws. showResult shows a
 * result only while that same face is the record.
 */
#include "ui/host/ApplyPanel.h"

#include "app/UserLists.h"
#include "bridge/HostApps.h"
#include "bridge/HostBridge.h"
#include "ui/host/HostAppIcon.h"
#include "ui/inspector/Section2.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"
#include "ui/widgets/WrappedLabel.h"

#include <QCoro/QCoroTask>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSymbolSize = 12;

// Awaits the bridge's apply for the record and host and hands the result to finish. The QPointers
// let it stop if the bridge is gone before the call, and skip finish if the panel was destroyed
// while the apply ran.
QCoro::Task<> runApply(QPointer<HostBridge> bridge, QPointer<ApplyPanel> panel, FontRecord record, HostApp host,
    std::function<void(const HostBridgeApplyResult&, const FontRecord&)> finish)
{
    if (!bridge)
        co_return;
    // The record was taken by value, so the face applied and the face reported back are the one
    // clicked, even if setRecord moves the panel to another face during the await.
    const HostBridgeApplyResult result = co_await bridge->applyForUser(record, host);
    if (panel)
        finish(result, record);
}

// Wrapped texts remember their heights: the panel sits in the inspector's column, laid out at every step.
QLabel* textLabel(qreal pixelSize, QFont::Weight weight, QWidget* parent, bool wraps = false)
{
    auto* label = wraps ? new WrappedLabel(parent) : new QLabel(parent);
    // Plain text, so a host name, a message or a hint is never read as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(pixelSize, weight));
    return label;
}

} // namespace

ApplyPanel::ApplyPanel(HostBridge& bridge, UserLists& lists, const FontRecord& record, QWidget* parent)
    : InspectorPanel(parent)
    , m_bridge(bridge)
    , m_lists(lists)
    , m_record(record)
    , m_section(new Section2({ "ApplyPanel", QT_TRANSLATE_NOOP("ApplyPanel", "Appliquer") }, this))
{
    setObjectName(QStringLiteral("applyPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_section);

    auto* rows = new QWidget(m_section);
    rows->setObjectName(QStringLiteral("hostRows"));
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(kRowSpacing);
    // Rows are built first and then added to the layout in m_rows order, which is the order of
    // HostApp::allCases().
    for (const HostApp host : HostApp::allCases())
        buildRow(host, rows);
    for (const Row& row : std::as_const(m_rows))
        rowsLayout->addWidget(row.button);
    m_section->addWidget(rows);

    m_resultLine = new QWidget(m_section);
    m_resultLine->setObjectName(QStringLiteral("resultLine"));
    auto* line = new QHBoxLayout(m_resultLine);
    line->setContentsMargins(0, kLineTopPadding, 0, 0);
    line->setSpacing(kRowSpacing);
    m_resultIcon = new QLabel(m_resultLine);
    m_resultIcon->setObjectName(QStringLiteral("resultIcon"));
    m_resultMessage = textLabel(Styles::kCaption2, QFont::Medium, m_resultLine, true);
    m_resultMessage->setObjectName(QStringLiteral("resultMessage"));
    // Both widgets are aligned to the top, so the icon stays beside the first line when the
    // message wraps.
    line->addWidget(m_resultIcon, 0, Qt::AlignTop);
    line->addWidget(m_resultMessage, 1, Qt::AlignTop);
    m_resultLine->hide();
    m_section->addWidget(m_resultLine);

    m_hint = textLabel(Styles::kCaption2, QFont::Medium, m_section, true);
    m_hint->setObjectName(QStringLiteral("applyHint"));
    m_hint->setContentsMargins(0, kLineTopPadding, 0, 0);
    m_hint->setText(tr("Sélectionnez votre texte dans l'app, puis cliquez. Vous pouvez aussi glisser la police "
                       "directement sur sa fenêtre."));
    m_section->addWidget(m_hint);

    // Launch and termination signals, together with showEvent, are the only callers of
    // refreshRunning here.
    Workspace& workspace = m_bridge.hosts().workspace();
    connect(&workspace, &Workspace::applicationLaunched, this, &ApplyPanel::refreshRunning);
    connect(&workspace, &Workspace::applicationTerminated, this, &ApplyPanel::refreshRunning);
    // No refresh has run yet, so m_running is empty and every row starts disabled until the first
    // refreshRunning, at the latest when the panel is shown.
    showRows();
    showResult();
}

void ApplyPanel::buildRow(HostApp host, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    // The object name and the "host" property carry the host's raw value, which is how a row is
    // found by host from outside.
    button->setObjectName(QStringLiteral("hostRow_") + host.rawValue());
    button->setProperty("host", host.rawValue());
    button->setAccessibleName(host.displayName());
    // A click leaves no focus on the row: the apply disables it at once, and Qt would hand the focus to the
    // next control below, scrolling the inspector away from the panel.
    button->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(kLabelSpacing);
    auto* icon = new HostAppIcon(m_bridge.hosts(), host, kIconSize, button);
    // A product name, never translated.
    QLabel* name = textLabel(Styles::kCaption, QFont::Normal, button);
    name->setText(host.displayName());
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* arrow = new QLabel(button);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(arrow, 0, Qt::AlignVCenter);
    // The minimum height comes from the layout's hint, so the button never gets shorter than its
    // icon and name plus the 3 px margins.
    button->setMinimumHeight(layout->sizeHint().height());
    // The host is captured by value and the connection lives in this panel's context, so it goes
    // away with the panel.
    connect(button, &QPushButton::clicked, this, [this, host] { apply(host); });
    m_rows.append(Row { host, button, icon, name, arrow });
}

void ApplyPanel::setRecord(const FontRecord& record)
{
    // The last result is kept across faces; showResult hides the line unless this face's id
    // matches m_resultFace.
    m_record = record;
    showResult();
}

std::optional<HostBridgeApplyResult> ApplyPanel::shownResult() const
{
    // Example: applying to face A stores A's id; setRecord(B) makes this return nothing;
    // setRecord(A) returns the result again, unless an apply on B has replaced it.
    if (!m_lastResult || m_resultFace != m_record.id())
        return std::nullopt;
    return m_lastResult;
}

QString ApplyPanel::help(HostApp host, bool isRunning, bool isInstalled)
{
    // Cases are tested in order: running wins, then a host that does not run on Linux, then
    // installed but not running, then not installed. A host that is installed but not running and
    // cannot run on Linux therefore gets the Linux message.
    if (isRunning)
        return tr("Applique à : %1").arg(host.selectionHint());
    if (!host.runsOnLinux())
        return tr("%1 ne fonctionne pas sous Linux.").arg(host.displayName());
    if (isInstalled)
        return tr("%1 n'est pas lancé : ouvrez-le pour appliquer une police.").arg(host.displayName());
    return tr("%1 n'est pas installé sur cet ordinateur.").arg(host.displayName());
}

void ApplyPanel::refreshRunning()
{
    // One look at the processes for all five hosts.
    const QList<Workspace::Application> running = m_bridge.hosts().workspace().runningApplications();
    QSet<HostApp> runningHosts;
    QSet<HostApp> installed;
    for (const HostApp host : HostApp::allCases()) {
        const QStringList bundleIDs = host.bundleIDs();
        // An application counts only when it reports a bundle ID that is in the host's list;
        // applications without one never match.
        const bool runs = std::any_of(running.cbegin(), running.cend(),
            [&](const Workspace::Application& app) { return app.bundleID && bundleIDs.contains(*app.bundleID); });
        if (runs)
            runningHosts.insert(host);
        if (m_bridge.hosts().isInstalled(host))
            installed.insert(host);
    }
    // Both sets are replaced whole, so a host that has quit drops out at this refresh.
    m_running = runningHosts;
    m_installed = installed;
    // Icons are read again too, since an application may have been installed since the last look.
    for (const Row& row : std::as_const(m_rows))
        row.icon->refresh();
    showRows();
}

void ApplyPanel::showRows()
{
    const QPalette& colours = palette();
    for (const Row& row : std::as_const(m_rows)) {
        const bool runs = m_running.contains(row.host);
        // A row is clickable only when its host runs and no apply is under way; apply sets
        // m_working before calling this, which disables every row.
        row.button->setEnabled(runs && !m_working);
        row.icon->setDimmed(!runs);
        Symbols::setSymbol(row.arrow, QStringLiteral("arrow.right.circle.fill"), kSymbolSize,
            runs ? Styles::accent(colours) : Styles::quaternaryLabel(colours));
        HoverHelp::attachVerbatim(
            row.button, row.host.displayName(), help(row.host, runs, m_installed.contains(row.host)));
    }
}

void ApplyPanel::showResult()
{
    // The hint is recoloured here so that a palette change, which calls showResult, reaches it
    // too.
    Styles::setTextColour(m_hint, Styles::secondaryLabel(palette()));
    const std::optional<HostBridgeApplyResult> result = shownResult();
    if (!result) {
        m_resultLine->hide();
        return;
    }
    const bool applied = result->isApplied();
    Symbols::setSymbol(m_resultIcon,
        applied ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill"), kSymbolSize,
        applied ? Styles::green() : Styles::orange());
    m_resultIcon->setProperty("tone", applied ? QStringLiteral("green") : QStringLiteral("orange"));
    m_resultMessage->setText(result->message());
    // A failure message is drawn in the primary colour, stronger than the secondary colour used
    // for a success.
    Styles::setTextColour(
        m_resultMessage, applied ? Styles::secondaryLabel(palette()) : Styles::primaryLabel(palette()));
    m_resultLine->show();
}

void ApplyPanel::apply(HostApp host)
{
    // A second call during an apply is ignored. The rows are disabled then, but apply is public
    // and can also be called directly.
    if (m_working)
        return;
    m_working = true;
    showRows();
    // The callback captures this; runApply calls it only while its QPointer to the panel is still
    // valid.
    runApply(QPointer<HostBridge>(&m_bridge), QPointer<ApplyPanel>(this), m_record, host,
        [this](const HostBridgeApplyResult& result, const FontRecord& record) { finish(result, record); });
}

void ApplyPanel::finish(const HostBridgeApplyResult& result, const FontRecord& record)
{
    m_lastResult = result;
    m_resultFace = record.id();
    m_working = false;
    showResult();
    showRows();
    // Only an applied result counts the family as used, and the family is the one from the record
    // the apply was made for, not the face shown now.
    if (result.isApplied())
        m_lists.noteUsed(record.family);
}

QPushButton* ApplyPanel::row(HostApp host) const
{
    // Linear search over m_rows; a host without a row gives nullptr, as do icon and arrow below.
    for (const Row& row : m_rows) {
        if (row.host == host)
            return row.button;
    }
    return nullptr;
}

HostAppIcon* ApplyPanel::icon(HostApp host) const
{
    for (const Row& row : m_rows) {
        if (row.host == host)
            return row.icon;
    }
    return nullptr;
}

QLabel* ApplyPanel::arrow(HostApp host) const
{
    for (const Row& row : m_rows) {
        if (row.host == host)
            return row.arrow;
    }
    return nullptr;
}

void ApplyPanel::showEvent(QShowEvent* event)
{
    InspectorPanel::showEvent(event);
    // Each time the panel comes on screen it reads the running hosts and the installed icons
    // again.
    refreshRunning();
}

void ApplyPanel::changeEvent(QEvent* event)
{
    InspectorPanel::changeEvent(event);
    // Arrow, result icon and text colours are all taken from the palette when drawn, so both parts
    // are redrawn on a palette change.
    if (event->type() == QEvent::PaletteChange) {
        showRows();
        showResult();
    }
}

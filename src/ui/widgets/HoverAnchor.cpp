/*
 * Gives one control its hover help by living as a hidden child of it and filtering its events.
 * Plain help (keys or verbatim texts) asks the panel on Enter and releases on Leave. Segmented
 * help maps each hover position to an equal-width segment and asks again only when the segment
 * changes. Every request goes to panel(), which is either the panel given at construction or the
 * shared one. A hide of the control, a leave or the anchor's destruction releases the bubble only
 * if this anchor still owns it.
 */
#include "ui/widgets/HoverAnchor.h"

#include "ui/widgets/HoverHelpPanel.h"

#include <QEvent>
#include <QHoverEvent>

HoverAnchor::HoverAnchor(QWidget* control, HoverHelpPanel* panel)
    : QWidget(control)
    , m_panel(panel)
    , m_usesSharedPanel(panel == nullptr)
{
    setObjectName(QLatin1String(kObjectName));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    // Keeps the anchor beneath the control's other children so it never covers what they draw.
    lower();
    // A child added to a control already on screen stays hidden until shown explicitly.
    m_appeared = control->isVisible();
    if (m_appeared)
        show();
    // From here on, every event of the control passes through eventFilter first.
    control->installEventFilter(this);
}

HoverAnchor::~HoverAnchor()
{
    // A control that goes away takes its bubble with it.
    HoverHelpPanel* current = m_usesSharedPanel ? HoverHelpPanel::sharedIfCreated() : m_panel.data();
    if (current)
        current->release(this);
}

void HoverAnchor::setKeys(const TextKey& title, const TextKey& detail)
{
    // Each setter clears the fields of the other kinds of help, so title() and detail() see only
    // the help just set.
    m_segmented = false;
    m_segments.clear();
    m_titleKey = title;
    m_detailKey = detail;
    m_titleText.clear();
    m_detailText.clear();
    updateAccessibleHint();
}

void HoverAnchor::setTexts(const QString& title, const QString& detail)
{
    m_segmented = false;
    m_segments.clear();
    m_titleKey = {};
    m_detailKey = {};
    m_titleText = title;
    m_detailText = detail;
    updateAccessibleHint();
}

void HoverAnchor::setSegments(const QList<Segment>& segments)
{
    m_segmented = true;
    m_segments = segments;
    // Forgets the tracked segment, so the next hover asks for its bubble even if the index is
    // unchanged.
    m_current.reset();
    m_titleKey = {};
    m_detailKey = {};
    m_titleText.clear();
    m_detailText.clear();
    // Segments follow the pointer inside the control, which needs hover-move events.
    control()->setAttribute(Qt::WA_Hover);
}

QString HoverAnchor::title() const
{
    return m_titleKey.isNull() ? m_titleText : m_titleKey.text();
}

QString HoverAnchor::detail() const
{
    return m_detailKey.isNull() ? m_detailText : m_detailKey.text();
}

QStringList HoverAnchor::segmentTitles() const
{
    QStringList result;
    for (const Segment& segment : m_segments)
        result.append(segment.title);
    return result;
}

QStringList HoverAnchor::segmentDetails() const
{
    QStringList result;
    for (const Segment& segment : m_segments)
        result.append(segment.detail);
    return result;
}

bool HoverAnchor::simulateHover(const QPointF& point)
{
    if (!m_appeared)
        return false;
    HoverHelpPanel* current = panel();
    if (!current)
        return false;
    if (!m_segmented) {
        current->schedule(this, title(), detail());
        return true;
    }
    // Like a hover at the point, but leaves the tracked segment alone.
    const auto index = HoverHelpPanel::segmentAt(point.x(), width(), static_cast<int>(m_segments.size()));
    if (!index)
        return false;
    scheduleSegment(*index);
    return true;
}

bool HoverAnchor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != control())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        setGeometry(control()->rect());
        break;
    case QEvent::Show:
        m_appeared = true;
        break;
    case QEvent::Hide:
        if (HoverHelpPanel* current = panel())
            current->release(this);
        break;
    case QEvent::Enter:
        if (!m_segmented) {
            if (HoverHelpPanel* current = panel())
                current->schedule(this, title(), detail());
        }
        break;
    case QEvent::Leave:
        if (m_segmented)
            hoverEnded();
        else if (HoverHelpPanel* current = panel())
            current->release(this);
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        if (m_segmented)
            hoverAt(mapFrom(control(), static_cast<QHoverEvent*>(event)->position()));
        break;
    case QEvent::HoverLeave:
        if (m_segmented)
            hoverEnded();
        break;
    default:
        break;
    }
    // Always passes the event on, so the control handles it as if it were not watched.
    return QWidget::eventFilter(watched, event);
}

bool HoverAnchor::usesPanel(const HoverHelpPanel* panel) const
{
    // A null argument matches only anchors that use the shared panel. A given panel matches only
    // an anchor constructed with that same panel.
    return panel == nullptr ? m_usesSharedPanel : (!m_usesSharedPanel && m_panel.data() == panel);
}

HoverHelpPanel* HoverAnchor::panel() const
{
    // The shared panel is created here on first request if it does not exist yet.
    return m_usesSharedPanel ? &HoverHelpPanel::shared() : m_panel.data();
}

void HoverAnchor::scheduleSegment(int index)
{
    HoverHelpPanel* current = panel();
    if (!current || index < 0 || index >= m_segments.size())
        return;
    const Segment& segment = m_segments.at(index);
    current->schedule(
        this, segment.title, segment.detail, HoverHelpPanel::Segment { index, static_cast<int>(m_segments.size()) });
}

void HoverAnchor::hoverAt(const QPointF& point)
{
    // For example, x = 150 in a 300-wide control of 3 segments gives 150 / 100 = 1.5, which
    // truncates to segment 1.
    const auto index = HoverHelpPanel::segmentAt(point.x(), width(), static_cast<int>(m_segments.size()));
    // Moving inside one segment restarts nothing.
    if (!index || m_current == index)
        return;
    m_current = index;
    scheduleSegment(*index);
}

void HoverAnchor::hoverEnded()
{
    m_current.reset();
    if (HoverHelpPanel* current = panel())
        current->release(this);
}

void HoverAnchor::updateAccessibleHint()
{
    // Uses the detail as the accessible description, falling back to the title when there is no
    // detail.
    const QString hint = detail().isEmpty() ? title() : detail();
    control()->setAccessibleDescription(hint);
}

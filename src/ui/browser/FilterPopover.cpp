/*
 * Hosts one content widget in a frameless Qt popup window that is parented to the button that
 * opened it and deletes itself when closed. popUp sizes the popup to its content, centres it under
 * that button and clamps it to the button's screen. The button is held through a QPointer, so
 * every use checks it first; without a button the popup moves to the global origin, unclamped.
 * Every hide emits closed.
 */
#include "ui/browser/FilterPopover.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

FilterPopover::FilterPopover(QWidget* content, QAbstractButton* anchor)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_content(content)
    , m_anchor(anchor)
{
    setObjectName(QStringLiteral("FilterPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    content->setParent(this);
    layout->addWidget(content);
}

void FilterPopover::popUp()
{
    // The popup is sized first, because the centring and clamping below read width() and height().
    adjustSize();
    QPoint at;
    QRect available;
    if (m_anchor) {
        const QPoint bottom = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
        at = QPoint(bottom.x() - width() / 2, bottom.y() + 2);
        if (QScreen* screen = m_anchor->screen())
            available = screen->availableGeometry();
    }
    if (available.isValid()) {
        // The max keeps the clamp range valid when the popup is wider than the screen, which pins
        // it to the left edge. For example, with left 0, right 1919 and width 300, x is limited to
        // 0..1620.
        at.setX(std::clamp(at.x(), available.left(), std::max(available.left(), available.right() - width() + 1)));
        at.setY(std::clamp(at.y(), available.top(), std::max(available.top(), available.bottom() - height() + 1)));
    }
    move(at);
    show();
}

void FilterPopover::mousePressEvent(QMouseEvent* event)
{
    // A press outside closes the popup and is then delivered to what lies under it, except on the
    // popover's own button, which would open it again at once.
    const QPoint global = event->globalPosition().toPoint();
    const bool onAnchor = m_anchor && m_anchor->rect().contains(m_anchor->mapFromGlobal(global));
    // The attribute is set on each press before the base handler runs, so it reflects where this
    // particular press landed.
    setAttribute(Qt::WA_NoMouseReplay, onAnchor);
    QFrame::mousePressEvent(event);
}

void FilterPopover::hideEvent(QHideEvent* event)
{
    // closed is emitted on every hide, whatever caused it.
    QFrame::hideEvent(event);
    emit closed();
}

/*
 * Builds and binds the browser list's family rows. Each new row is adopted by the feed, and its
 * menu requests go to a handler that can be set later. Binding hands the row to the feed before
 * the base class binds it, and unbinding takes it away first.
 */
#include "ui/browser/FontRowDelegate.h"

#include "app/Browsing.h"

FontRowDelegate::FontRowDelegate(
    const BrowserParts& parts, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate({ parts.items(), parts.browsing }, model, queue, view, QStringLiteral("listItem"))
    , m_feed(parts.browsing, parts.userLists, parts.notices)
{
}

void FontRowDelegate::rowCreated(FontRow* row)
{
    m_feed.adopt(row);
    // The view is the connection's context, so the connection ends with the view. With no handler
    // set, the request is dropped.
    QObject::connect(row, &FontRow::contextMenuRequested, &m_view, [this](const QString& family, const QPoint& at) {
        if (m_menuHandler)
            m_menuHandler(family, at);
    });
}

void FontRowDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    // The row's state first, so it asks for its sample once it has its family.
    m_feed.bind(*rowOf(widget), m_model.family(index.row()));
    FamilyRowDelegate::bindItemWidget(widget, index);
}

void FontRowDelegate::unbindItemWidget(QWidget* widget)
{
    // Once the row is out of the feed's bound set, the feed pushes no more state changes to it.
    m_feed.unbind(*rowOf(widget));
    FamilyRowDelegate::unbindItemWidget(widget);
}

int FontRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const FontFamily& family = m_model.family(index.row());
    // The row's own height for its family, its expanded state and the current preview size, plus
    // 1.
    return FontRow::heightFor(family, isExpanded(family.name), m_parts.browsing.previewSize()) + 1;
}

void FontRowDelegate::setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler)
{
    m_menuHandler = std::move(handler);
}

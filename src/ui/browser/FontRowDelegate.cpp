#include "ui/browser/FontRowDelegate.h"

#include "app/AppState.h"
#include "app/Browsing.h"

FontRowDelegate::FontRowDelegate(
    AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : FamilyRowDelegate(state, model, queue, view, QStringLiteral("listItem"))
{
}

void FontRowDelegate::rowCreated(FontRow* row)
{
    QObject::connect(row, &FontRow::contextMenuRequested, &m_view, [this](const QString& family, const QPoint& at) {
        if (m_menuHandler)
            m_menuHandler(family, at);
    });
}

int FontRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const FontFamily& family = m_model.family(index.row());
    return FontRow::heightFor(family, isExpanded(family.name), m_parts.browsing().previewSize()) + 1;
}

void FontRowDelegate::setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler)
{
    m_menuHandler = std::move(handler);
}

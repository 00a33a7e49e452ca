#include "ui/browser/FontRowDelegate.h"

#include "app/AppState.h"
#include "platform/Text.h"
#include "ui/browser/FontRow.h"
#include "ui/browser/VirtualItemView.h"
#include "ui/browser/VisibleFamiliesModel.h"
#include "ui/widgets/Styles.h"

#include <QPainter>

namespace {

// A family row with the list's divider under it (a divider follows the last row too).
class ListItem final : public QWidget {
public:
    ListItem(FontRow* row, QWidget* parent)
        : QWidget(parent)
        , m_row(row)
    {
        setObjectName(QStringLiteral("listItem"));
        row->setParent(this);
    }

    FontRow* row() const { return m_row; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_row->setGeometry(0, 0, width(), std::max(0, height() - 1));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(
            QRect(FontRowDelegate::kDividerInset, height() - 1, width() - FontRowDelegate::kDividerInset, 1),
            Styles::separator(palette()));
    }

private:
    FontRow* m_row;
};

} // namespace

FontRow* FontRowDelegate::rowOf(QWidget* item)
{
    return static_cast<ListItem*>(item)->row();
}

FontRowDelegate::FontRowDelegate(
    AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : m_state(state)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
{
}

bool FontRowDelegate::isExpanded(const QString& family) const
{
    // Asked for every row at each layout: most of the time no row is expanded.
    return !m_expanded.isEmpty() && m_expanded.contains(Text::nfc(family));
}

QWidget* FontRowDelegate::createItemWidget(QWidget* parent)
{
    auto* row = new FontRow(m_state, m_queue);
    // The view owns both its item widgets and this delegate.
    QObject::connect(row, &FontRow::expandedChanged, &m_view,
        [this](const QString& family, bool expanded) { setExpanded(family, expanded); });
    QObject::connect(row, &FontRow::contextMenuRequested, &m_view, [this](const QString& family, const QPoint& at) {
        if (m_menuHandler)
            m_menuHandler(family, at);
    });
    return new ListItem(row, parent);
}

void FontRowDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    FontRow* row = rowOf(widget);
    const FontFamily& family = m_model.family(index.row());
    // The row's place first, so its samples are asked for once, at the right width.
    const QSize size = m_view.itemRect(index.row()).size();
    widget->resize(size);
    row->resize(size.width(), std::max(0, size.height() - 1));
    row->setFamily(family);
    row->setExpanded(isExpanded(family.name));
}

void FontRowDelegate::unbindItemWidget(QWidget* widget)
{
    rowOf(widget)->clearFamily();
}

int FontRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const FontFamily& family = m_model.family(index.row());
    return FontRow::heightFor(family, isExpanded(family.name), m_state.previewSize()) + 1;
}

void FontRowDelegate::setContextMenuHandler(std::function<void(const QString&, const QPoint&)> handler)
{
    m_menuHandler = std::move(handler);
}

void FontRowDelegate::setExpanded(const QString& family, bool expanded)
{
    const QString key = Text::nfc(family);
    if (expanded)
        m_expanded.insert(key);
    else
        m_expanded.remove(key);
    const int row = m_view.rowForKey(key);
    if (row >= 0)
        m_view.itemHeightsChanged(row, row);
}

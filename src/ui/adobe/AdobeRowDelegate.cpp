#include "ui/adobe/AdobeRowDelegate.h"

#include "app/AppState.h"
#include "platform/Text.h"
#include "ui/adobe/AdobeFamiliesModel.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/browser/VirtualItemView.h"
#include "ui/widgets/Styles.h"

#include <QPainter>

#include <algorithm>

namespace {

// A family row with the list's divider under it.
class ListItem final : public QWidget {
public:
    ListItem(AdobeFamilyRow* row, QWidget* parent)
        : QWidget(parent)
        , m_row(row)
    {
        setObjectName(QStringLiteral("adobeListItem"));
        row->setParent(this);
    }

    AdobeFamilyRow* row() const { return m_row; }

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
            QRect(AdobeRowDelegate::kDividerInset, height() - 1, width() - AdobeRowDelegate::kDividerInset, 1),
            Styles::separator(palette()));
    }

private:
    AdobeFamilyRow* m_row;
};

} // namespace

AdobeRowDelegate::AdobeRowDelegate(
    AppState& state, const AdobeFamiliesModel& model, SampleRenderQueue& queue, VirtualItemView& view)
    : m_state(state)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
{
}

AdobeFamilyRow* AdobeRowDelegate::rowOf(QWidget* item)
{
    return static_cast<ListItem*>(item)->row();
}

bool AdobeRowDelegate::isExpanded(const QString& family) const
{
    return m_expanded.contains(Text::nfc(family));
}

QWidget* AdobeRowDelegate::createItemWidget(QWidget* parent)
{
    auto* row = new AdobeFamilyRow(m_state, m_queue);
    // The view owns both its item widgets and this delegate.
    QObject::connect(row, &AdobeFamilyRow::expandedChanged, &m_view,
        [this](const QString& family, bool expanded) { setExpanded(family, expanded); });
    return new ListItem(row, parent);
}

void AdobeRowDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    AdobeFamilyRow* row = rowOf(widget);
    const AdobeFontFamily& family = m_model.family(index.row());
    // The row's place first, so its sample is asked for once, at the right width.
    const QSize size = m_view.itemRect(index.row()).size();
    widget->resize(size);
    row->resize(size.width(), std::max(0, size.height() - 1));
    row->setFamily(family);
    row->setExpanded(isExpanded(family.name));
}

void AdobeRowDelegate::unbindItemWidget(QWidget* widget)
{
    rowOf(widget)->clearFamily();
}

int AdobeRowDelegate::itemHeight(const QModelIndex& index, int) const
{
    const AdobeFontFamily& family = m_model.family(index.row());
    const bool warning = !m_state.adobeShadowedEntries(family).isEmpty();
    return AdobeFamilyRow::heightFor(family, AdobeFamilyRow::libraryFamily(m_state, family), warning,
               isExpanded(family.name), m_state.previewSize())
        + 1;
}

void AdobeRowDelegate::setExpanded(const QString& family, bool expanded)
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

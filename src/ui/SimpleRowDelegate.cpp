/*
 * Row delegate for a virtual item view: it creates SimpleRow widgets that the view reuses, binds
 * each one to a family from the model, and gives every row the same height from the preview size.
 * A row paints the family name, a selection tint and a bottom divider itself, and shows one line
 * of sample text in a SampleLabel. Samples come from a shared SampleRenderQueue keyed by the NFC
 * form of the name: a cached sample shows at once, and others arrive later through sampleReady.
 * Binding resizes the row before setting its family, and unbinding clears the family so late
 * samples are ignored.
 */
#include "ui/SimpleRowDelegate.h"

#include "app/AppState.h"
#include "platform/SampleRenderQueue.h"
#include "platform/Text.h"
#include "ui/FontCard.h"
#include "ui/SampleLabel.h"
#include "ui/Styles.h"
#include "ui/VirtualItemView.h"
#include "ui/VisibleFamiliesModel.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace {

constexpr qreal kNamePixelSize = 11;
// The sample line's height is the preview size times this ratio, rounded up in heightFor.
constexpr double kSampleLineRatio = 1.35;
constexpr double kSelectedFill = 0.10;

// One family: the name, and one line of sample under it.
class SimpleRow final : public QWidget {
public:
    SimpleRow(AppState& state, SampleRenderQueue& queue, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_queue(queue)
        , m_sample(new SampleLabel(this))
    {
        setObjectName(QStringLiteral("SimpleRow"));
        m_sample->setObjectName(QStringLiteral("sample"));
        m_sample->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Any selection change repaints the row, because the tint depends on whether this row's
        // family is the selected one.
        QObject::connect(&m_state, &AppState::selectedFamilyChanged, this, qOverload<>(&QWidget::update));
        QObject::connect(&m_state, &AppState::previewTextChanged, this, [this] { refreshSample(); });
        QObject::connect(&m_queue, &SampleRenderQueue::sampleReady, this,
            [this](const QString& key, const FaceRenderer::Sample& sample) {
                // A reused row drops samples meant for its earlier family or delivered while it is
                // unbound.
                if (m_bound && key == m_key)
                    m_sample->setSample(sample);
            });
    }

    void setFamily(const FontFamily& family)
    {
        // The key is the NFC form, so names that differ only in Unicode normalisation share one
        // queue entry.
        const QString key = Text::nfc(family.name);
        // Rebinding the same family keeps the shown sample; only a new key clears it and forgets
        // the last request.
        if (key != m_key) {
            m_sample->clearSample();
            m_requested.reset();
            m_key = key;
        }
        m_name = family.name;
        m_postScriptName = FontCard::face(family).postScriptName;
        m_bound = true;
        update();
        refreshSample();
    }

    void clearFamily()
    {
        m_bound = false;
        m_key.clear();
        m_requested.reset();
        m_sample->clearSample();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The sample sits below the name strip, and the bottom padding plus one pixel leaves room
        // for the divider.
        const int top = SimpleRowDelegate::kPaddingV + SimpleRowDelegate::kNameHeight;
        m_sample->setGeometry(SimpleRowDelegate::kPaddingH, top, width() - 2 * SimpleRowDelegate::kPaddingH,
            height() - top - SimpleRowDelegate::kPaddingV - 1);
        refreshSample();
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        refreshSample();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const std::optional<QString>& selected = m_state.selectedFamily();
        if (m_bound && selected && Text::canonicallyEqual(*selected, m_name)) {
            QColor fill = Styles::accent(palette());
            fill.setAlphaF(kSelectedFill);
            painter.fillRect(rect(), fill);
        }
        painter.setFont(Styles::font(kNamePixelSize));
        painter.setPen(Styles::secondaryLabel(palette()));
        const QRect name(SimpleRowDelegate::kPaddingH, SimpleRowDelegate::kPaddingV,
            width() - 2 * SimpleRowDelegate::kPaddingH, SimpleRowDelegate::kNameHeight);
        painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(m_name, Qt::ElideMiddle, name.width()));
        painter.fillRect(
            QRect(SimpleRowDelegate::kDividerInset, height() - 1, width(), 1), Styles::separator(palette()));
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release inside the row selects, so a press dragged out of the row
        // does nothing.
        if (!m_bound || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        m_state.setSelectedFamily(m_name);
        m_state.setSelectedFace(m_postScriptName);
    }

private:
    void refreshSample()
    {
        // Nothing is requested while the row is unbound, hidden or before its sample label has a
        // width.
        if (!m_bound || !isVisible() || m_sample->width() <= 0)
            return;
        FaceRenderer::Request request;
        request.postScriptName = m_postScriptName;
        request.text = FontCard::sampleText(m_state.previewText(), m_name);
        request.pixelSize = m_state.previewSize();
        request.devicePixelRatio = devicePixelRatioF();
        request.color = Styles::primaryLabel(palette());
        request.maxWidth = m_sample->width();
        request.maxLines = 1;
        // An identical request is skipped, so repeated resize and show events do not queue the
        // same render again.
        if (m_requested && *m_requested == request)
            return;
        m_requested = request;
        if (auto ready = m_queue.sample(m_key, request))
            m_sample->setSample(*ready);
        else
            m_sample->clearSample();
    }

    AppState& m_state;
    SampleRenderQueue& m_queue;
    SampleLabel* m_sample;
    bool m_bound = false;
    QString m_key;
    QString m_name;
    QString m_postScriptName;
    std::optional<FaceRenderer::Request> m_requested;
};

} // namespace

int SimpleRowDelegate::heightFor(double previewSize)
{
    // Example: a preview size of 24 gives ceil(24 × 1.35) = 33, plus the two vertical paddings,
    // the name strip and one pixel for the divider.
    return 2 * kPaddingV + kNameHeight + static_cast<int>(std::ceil(previewSize * kSampleLineRatio)) + 1;
}

SimpleRowDelegate::SimpleRowDelegate(
    AppState& state, const VisibleFamiliesModel& model, SampleRenderQueue& queue, const VirtualItemView& view)
    : m_state(state)
    , m_model(model)
    , m_queue(queue)
    , m_view(view)
{
}

QWidget* SimpleRowDelegate::createItemWidget(QWidget* parent)
{
    return new SimpleRow(m_state, m_queue, parent);
}

void SimpleRowDelegate::bindItemWidget(QWidget* widget, const QModelIndex& index)
{
    auto* row = static_cast<SimpleRow*>(widget);
    // The row is resized first, so the request built in setFamily uses this item's width.
    row->resize(m_view.itemRect(index.row()).size());
    row->setFamily(m_model.family(index.row()));
}

void SimpleRowDelegate::unbindItemWidget(QWidget* widget)
{
    static_cast<SimpleRow*>(widget)->clearFamily();
}

// The index and width are ignored: every row has the same height, taken from the current preview
// size.
int SimpleRowDelegate::itemHeight(const QModelIndex&, int) const
{
    return heightFor(m_state.previewSize());
}

/*
 * Shows the variation axes of one face. The constructor builds a caption, a loading label and a
 * hidden content area holding a centred preview, a column of axis rows and a reset link, then
 * starts load. load reads the axes on a worker pool and hands them to showAxes, or the reason to
 * showFailure, but only if no newer load has begun. showAxes rebuilds the rows when the axis list
 * differs; showValues then pushes the current values into labels, sliders and preview. Slider
 * moves go through setValue and the reset link through resetAxes, both ending in showValues and
 * valuesChanged.
 */
#include "ui/inspector/VariableAxisPanel.h"

#include "platform/Guarded.h"
#include "platform/WorkPools.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/DoubleSlider.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr auto kAxisContext = "VariableAxisPanel";

// A plain-text label parented to the given widget. It serves the loading text and each row's name,
// tag and value.
QLabel* axisLabel(const QFont& font, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    return result;
}

} // namespace

VariableAxisPanel::VariableAxisPanel(FontRecord record, SampleRenderQueue& queue, QWidget* parent, Loader loader)
    : InspectorPanel(parent)
    , m_record(std::move(record))
    , m_queue(queue)
    , m_loader(std::move(loader))
{
    setObjectName(QStringLiteral("VariableAxisPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_section = new Section2({ kAxisContext, QT_TRANSLATE_NOOP("VariableAxisPanel", "Axes variables") }, this);
    layout->addWidget(m_section);

    // Shown until axes arrive; it also carries the failure text and stays shown when a face has no
    // axes.
    m_loading = axisLabel(Styles::font(Styles::kCaption), m_section);
    m_loading->setObjectName(QStringLiteral("axesLoading"));
    m_loading->setText(tr("Lecture des axes…"));
    Styles::setTextColour(m_loading, Styles::secondaryLabel(palette()));
    m_section->addWidget(m_loading);

    m_content = new QWidget(m_section);
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(Section2::kSpacing);
    auto* previewFrame = new QWidget(m_content);
    auto* previewLayout = new QVBoxLayout(previewFrame);
    previewLayout->setContentsMargins(0, kPreviewPadding, 0, kPreviewPadding);
    m_preview = new QueuedSampleLabel(m_queue, previewFrame);
    m_preview->setObjectName(QStringLiteral("axesPreview"));
    m_preview->setCentredHorizontally(true);
    m_preview->setFollowsSampleHeight(true);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    previewLayout->addWidget(m_preview);
    content->addWidget(previewFrame);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(Section2::kSpacing);
    content->addLayout(m_rowsLayout);
    m_reset = new LinkButton(tr("Réinitialiser les axes"), QString(), Styles::kCaption, m_content);
    m_reset->setObjectName(QStringLiteral("resetAxes"));
    connect(m_reset, &LinkButton::clicked, this, &VariableAxisPanel::resetAxes);
    content->addWidget(m_reset, 0, Qt::AlignLeft);
    // Stays hidden until showAxes receives a non-empty axis list.
    m_content->hide();
    m_section->addWidget(m_content);

    load();
}

void VariableAxisPanel::setRecord(const FontRecord& record)
{
    // Only a change of PostScript name starts a new read; any other change to the record is stored
    // without one.
    const bool otherFace = record.postScriptName != m_record.postScriptName;
    m_record = record;
    if (otherFace)
        load();
}

void VariableAxisPanel::load()
{
    // Each load bumps the generation. If load 3 finishes after load 4 has begun, its result fails
    // the comparison below and is dropped.
    const quint64 generation = ++m_generation;
    m_loading->setText(tr("Lecture des axes…"));
    // The axes are read away from the main thread; the panel takes them if it still exists and still shows
    // the face they were read for.
    Guarded::run(
        this, &WorkPools::userInitiated(), [loader = m_loader, record = m_record] { return loader(record); },
        [this, generation](VariationAxes::Loaded loaded) {
            if (generation == m_generation)
                showAxes(std::move(loaded));
        },
        [this, generation](const Guarded::Failure& failure) {
            if (generation == m_generation)
                showFailure(failure.reason);
        });
}

void VariableAxisPanel::showAxes(VariationAxes::Loaded loaded)
{
    m_face = std::move(loaded.face);
    // Compared before the move empties loaded.axes.
    const bool changed = loaded.axes != m_axes;
    m_axes = std::move(loaded.axes);
    VariationAxes::fillDefaults(m_values, m_axes);
    // An identical axis list keeps the existing rows and sliders.
    if (changed)
        rebuildRows();
    // With no axes, the loading label stays and the rows, preview and reset link are hidden.
    m_loading->setVisible(m_axes.isEmpty());
    m_content->setVisible(!m_axes.isEmpty());
    showValues();
    emit axesChanged();
}

void VariableAxisPanel::showFailure(const QString& reason)
{
    // The axes of the face shown before are not this face's: the section says what failed instead.
    showAxes(VariationAxes::Loaded());
    m_loading->setText(tr("Lecture des axes impossible : %1").arg(reason));
}

void VariableAxisPanel::rebuildRows()
{
    // Deleting a row's widget also deletes its labels and slider, which are its children.
    for (const Row& row : std::as_const(m_rows))
        delete row.widget;
    m_rows.clear();
    for (const Axis& axis : std::as_const(m_axes)) {
        Row row;
        row.widget = new QWidget(m_content);
        row.widget->setObjectName(QStringLiteral("axisRow.%1").arg(VariationAxes::tagString(axis.id)));
        auto* stack = new QVBoxLayout(row.widget);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(kRowSpacing);
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        row.name = axisLabel(Styles::font(Styles::kCaption), row.widget);
        row.name->setText(axis.name);
        line->addWidget(row.name);
        row.tag = axisLabel(Styles::monospaceFont(kTagSize), row.widget);
        row.tag->setText(VariationAxes::tagString(axis.id));
        Styles::setTextColour(row.tag, Styles::secondaryLabel(palette()));
        line->addWidget(row.tag);
        // The stretch pushes the value label to the trailing edge.
        line->addStretch(1);
        row.value = axisLabel(Styles::font(kValueSize), row.widget);
        Styles::setTextColour(row.value, Styles::secondaryLabel(palette()));
        line->addWidget(row.value);
        stack->addLayout(line);
        row.slider = new DoubleSlider(row.widget);
        row.slider->setDoubleRange(axis.min, axis.max);
        const quint32 tag = axis.id;
        // The tag is copied because the axis list can be replaced. setValue's equality check ends
        // any echo from showValues setting the slider.
        connect(row.slider, &DoubleSlider::doubleValueMoved, this, [this, tag](double value) { setValue(tag, value); });
        stack->addWidget(row.slider);
        m_rowsLayout->addWidget(row.widget);
        m_rows.insert(axis.id, row);
    }
}

void VariableAxisPanel::showValues()
{
    for (const Axis& axis : std::as_const(m_axes)) {
        // value() returns an empty Row for a tag with no row; such axes are skipped.
        const Row row = m_rows.value(axis.id);
        if (!row.widget)
            continue;
        const double value = VariationAxes::value(m_values, axis);
        row.value->setText(VariationAxes::valueLabel(value));
        // The slider is only moved when its value differs from the stored one.
        if (row.slider->doubleValue() != value)
            row.slider->setDoubleValue(value);
    }
    if (m_axes.isEmpty()) {
        m_preview->clearContent();
        return;
    }
    QueuedSampleLabel::Content content;
    const FaceRenderer::Request request = variedFont(kPreviewSize);
    // One fixed key for the preview, so each new request takes the place of the previous one in
    // the queue.
    content.key = QStringLiteral("axes.preview");
    content.face = request.face;
    content.postScriptName = request.postScriptName;
    content.text = request.text;
    content.pixelSize = request.pixelSize;
    content.variations = request.variations;
    m_preview->setContent(content);
}

void VariableAxisPanel::setValue(quint32 tag, double value)
{
    // A value equal to the stored one neither redraws nor emits.
    if (m_values.contains(tag) && m_values.value(tag) == value)
        return;
    m_values.insert(tag, value);
    showValues();
    emit valuesChanged();
}

void VariableAxisPanel::resetAxes()
{
    VariationAxes::reset(m_values, m_axes);
    showValues();
    emit valuesChanged();
}

FaceRenderer::Request VariableAxisPanel::variedFont(double size) const
{
    FaceRenderer::Request request;
    request.face = m_face;
    request.postScriptName = m_record.postScriptName;
    request.text = QStringLiteral("Agile");
    request.pixelSize = size;
    // The variations are derived from the axes and the values held now, so the request follows
    // every slider move.
    request.variations = VariationAxes::variations(m_axes, m_values);
    return request;
}

QLabel* VariableAxisPanel::nameLabel(quint32 tag) const
{
    // An unknown tag yields an empty Row, so this and the three getters below return null.
    return m_rows.value(tag).name;
}

QLabel* VariableAxisPanel::tagLabel(quint32 tag) const
{
    return m_rows.value(tag).tag;
}

QLabel* VariableAxisPanel::valueLabel(quint32 tag) const
{
    return m_rows.value(tag).value;
}

DoubleSlider* VariableAxisPanel::slider(quint32 tag) const
{
    return m_rows.value(tag).slider;
}

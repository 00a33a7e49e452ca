/*
 * Shows one face of a family: an elided style name in a fixed column, the sample through a queued
 * label, and the PostScript name only while hovered. The row follows Browsing: a change of
 * selection repaints it, a change of text refreshes the sample, and a change of size also resets
 * its fixed height. setFace loads a record and clearFace empties the row. A left press and release
 * inside it select the face's family and face, and both events are accepted.
 */
#include "ui/panes/FaceRow.h"

#include "app/Browsing.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Styles.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSampleScale = 0.72;
constexpr double kMinimumSampleSize = 11;
constexpr double kFaceLineFactor = 1.3;
constexpr int kStyleLineHeight = 14;

} // namespace

QString FaceRow::styleText(const FontRecord& face)
{
    return face.style.isEmpty() ? QStringLiteral("Regular") : face.style;
}

QString FaceRow::sampleText(const QString& previewText, const FontRecord& face)
{
    return previewText.isEmpty() ? styleText(face) : previewText;
}

double FaceRow::sampleSize(double previewSize)
{
    // Example: a preview size of 20 gives 14.4; below about 15.28 the floor of 11 applies.
    return std::max(previewSize * kSampleScale, kMinimumSampleSize);
}

int FaceRow::heightFor(double previewSize)
{
    // Example: a sample of 14.4 gives a line of ceil(18.72) = 19, plus twice the vertical padding;
    // a tiny sample still leaves the style line's 14.
    const int sample = static_cast<int>(std::ceil(sampleSize(previewSize) * kFaceLineFactor));
    return std::max(sample, kStyleLineHeight) + 2 * kPaddingV;
}

QString FaceRow::sampleKey(const FontRecord& face)
{
    // A face row's sample is keyed apart from its family's (the family name alone).
    return face.family + QChar(0x1F) + face.postScriptName;
}

FaceRow::FaceRow(Browsing& browsing, SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_style(new QLabel(this))
    , m_sample(new QueuedSampleLabel(queue, this))
    , m_name(new QLabel(this))
{
    setObjectName(QStringLiteral("faceRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_style->setObjectName(QStringLiteral("style"));
    m_style->setTextFormat(Qt::PlainText);
    m_style->setFont(Styles::font(kStyleSize));
    m_style->setFixedWidth(kStyleWidth);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_name->setObjectName(QStringLiteral("postScriptName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(Styles::monospaceFont(kNameSize));
    m_name->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    layout->setSpacing(kSpacing);
    layout->addWidget(m_style, 0, Qt::AlignVCenter);
    layout->addWidget(m_sample, 1);
    layout->addWidget(m_name, 0, Qt::AlignVCenter);
    drawColours();

    connect(&m_browsing, &Browsing::selectedFaceChanged, this, qOverload<>(&QWidget::update));
    connect(&m_browsing, &Browsing::previewTextChanged, this, &FaceRow::refreshSample);
    connect(&m_browsing, &Browsing::previewSizeChanged, this, [this] {
        // The height is fixed, so it is set again on every size change, before the sample is asked
        // for at the new pixel size.
        setFixedHeight(heightFor(m_browsing.previewSize()));
        refreshSample();
    });
    setFixedHeight(heightFor(m_browsing.previewSize()));
}

void FaceRow::setFace(const FontRecord& face)
{
    m_face = face;
    // One line in its column: a long style name ends in an ellipsis rather than being cut.
    m_style->setText(QFontMetrics(m_style->font()).elidedText(styleText(face), Qt::ElideRight, kStyleWidth));
    // The whole style name is kept as a property, since the label may now hold a shortened one.
    m_style->setProperty("fullText", styleText(face));
    m_name->setText(face.postScriptName);
    refreshSample();
    // A row given a face while under the pointer shows its hover state at once, without waiting
    // for an enter event.
    setHovering(underMouse());
    update();
}

void FaceRow::clearFace()
{
    m_face.reset();
    m_sample->clearContent();
    // Hovering is dropped so the name label hides and an empty row paints no hover fill.
    setHovering(false);
}

bool FaceRow::isSelected() const
{
    const std::optional<QString>& selected = m_browsing.selectedFace();
    // A row without a face is never selected.
    return m_face && selected && Text::canonicallyEqual(*selected, m_face->postScriptName);
}

void FaceRow::select()
{
    if (!m_face)
        return;
    // Both are set, so a click on a face row also selects its family.
    m_browsing.setSelectedFamily(m_face->family);
    m_browsing.setSelectedFace(m_face->postScriptName);
}

QSize FaceRow::sizeHint() const
{
    // The width covers only the style column and the padding; the sample takes whatever width the
    // layout gives it.
    return { kStyleWidth + 2 * kPaddingH, heightFor(m_browsing.previewSize()) };
}

void FaceRow::refreshSample()
{
    if (!m_face)
        return;
    // Rebuilt in full on each call and handed to the label as one content.
    QueuedSampleLabel::Content content;
    content.key = sampleKey(*m_face);
    content.face = QueuedSampleLabel::locate(*m_face);
    content.fileStamp = m_face->fileStamp();
    content.postScriptName = m_face->postScriptName;
    content.text = sampleText(m_browsing.previewText(), *m_face);
    content.pixelSize = sampleSize(m_browsing.previewSize());
    m_sample->setContent(content);
}

void FaceRow::drawColours()
{
    Styles::setTextColour(m_style, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
}

void FaceRow::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The name shows only while hovered and only when a face is loaded.
    m_name->setVisible(hovering && m_face);
    update();
}

void FaceRow::paintEvent(QPaintEvent*)
{
    QColor fill;
    // Selection wins over hover; a row that is neither paints nothing, leaving the list's
    // background.
    if (isSelected()) {
        fill = Styles::accent(palette());
        fill.setAlphaF(kSelectedOpacity);
    } else if (m_hovering) {
        fill = Styles::primaryLabel(palette());
        fill.setAlphaF(kHoverOpacity);
    } else {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
}

void FaceRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FaceRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void FaceRow::mousePressEvent(QMouseEvent* event)
{
    // Taken here so that the family row around does not act on it too.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void FaceRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A click needs a left press on this row and a left release still inside it; a drag released
    // outside selects nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared on every release, so a later release without a new press does not count.
    m_pressed = false;
    if (click)
        select();
}

void FaceRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The secondary text colours are set explicitly, so they are set again when the palette
    // changes.
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

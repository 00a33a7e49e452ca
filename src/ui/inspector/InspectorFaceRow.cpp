/*
 * A clickable row for one face in the inspector's faces section. It shows the style name rendered
 * in the face itself through a queued sample label, with a checkmark and an inactive mark at its
 * right and a tinted rounded background when it is the current face. setFace refills the row in
 * place so a pool of rows can follow the selection, and clearFace empties it for reuse. A left
 * press followed by a left release inside the row calls select, which pushes the family and then
 * the face into the browsing state. Colours are set at construction and set again on each palette
 * change.
 */
#include "ui/inspector/InspectorFaceRow.h"

#include "app/Browsing.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr auto kCheckmark = "checkmark";
constexpr int kCheckmarkSize = 10;

} // namespace

InspectorFaceRow::InspectorFaceRow(
    Browsing& browsing, SampleRenderQueue& queue, const QString& sampleKey, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_sampleKey(sampleKey)
    , m_sample(new QueuedSampleLabel(queue, this))
    , m_checkmark(new QLabel(this))
    , m_inactiveMark(new QLabel(tr("Inactive"), this))
{
    setObjectName(QStringLiteral("inspectorFaceRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);

    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setFollowsSampleHeight(true);
    m_sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_checkmark->setObjectName(QStringLiteral("checkmark"));
    m_checkmark->hide();
    m_inactiveMark->setObjectName(QStringLiteral("inactiveMark"));
    m_inactiveMark->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    m_inactiveMark->hide();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    layout->setSpacing(kSpacing);
    // The sample takes all leftover width (stretch 1), so the inactive mark and checkmark sit at
    // the right edge at their natural size.
    layout->addWidget(m_sample, 1, Qt::AlignVCenter);
    layout->addWidget(m_inactiveMark, 0, Qt::AlignVCenter);
    layout->addWidget(m_checkmark, 0, Qt::AlignVCenter);
    // Colours are set here once; afterwards changeEvent sets them again whenever the palette
    // changes.
    drawColours();
}

void InspectorFaceRow::setFace(const FontRecord& face, bool current, bool inactive)
{
    // Worked out before m_face is overwritten. A row that held no face gives false, so its first
    // face always gets the hover help; calling again with the same PostScript name, for instance
    // only to flip `current`, leaves the help as it is.
    const bool sameFace = m_face && m_face->postScriptName == face.postScriptName;
    m_face = face;
    m_current = current;
    m_checkmark->setVisible(current);
    m_inactive = inactive;
    m_inactiveMark->setVisible(inactive);
    QueuedSampleLabel::Content content;
    // The key stays the row's own for every face, so the queue replaces this row's earlier request
    // instead of adding a second one.
    content.key = m_sampleKey;
    content.face = QueuedSampleLabel::locate(face);
    content.fileStamp = face.fileStamp();
    content.postScriptName = face.postScriptName;
    content.text = InspectorSections::styleText(face);
    content.pixelSize = kStyleSize;
    m_sample->setContent(content);
    if (!sameFace)
        HoverHelp::attachVerbatim(this, face.postScriptName);
    // A repaint is requested because paintEvent decides from m_current whether the tinted
    // background is drawn.
    update();
}

void InspectorFaceRow::clearFace()
{
    // The hover help stays attached, but with m_face empty the next setFace sees a new face and
    // attaches help again.
    m_face.reset();
    m_current = false;
    m_inactive = false;
    m_checkmark->hide();
    m_inactiveMark->hide();
    m_sample->clearContent();
}

void InspectorFaceRow::select()
{
    // A cleared pool row ignores clicks.
    if (!m_face)
        return;
    // Copies: the selection change rebuilds what the inspector shows, this row's face included.
    const QString family = m_face->family;
    const QString postScriptName = m_face->postScriptName;
    m_browsing.setSelectedFamily(family);
    m_browsing.setSelectedFace(postScriptName);
}

void InspectorFaceRow::drawColours()
{
    Symbols::setSymbol(m_checkmark, QLatin1String(kCheckmark), kCheckmarkSize, Styles::accent(palette()));
    Styles::setTextColour(m_inactiveMark, Styles::secondaryLabel(palette()));
}

void InspectorFaceRow::paintEvent(QPaintEvent*)
{
    // Only the current row paints anything; the other rows leave their background untouched.
    if (!m_current)
        return;
    QColor fill = Styles::accent(palette());
    // The accent colour at 14% opacity, filled over the whole rect (padding included) with corners
    // of radius 5.
    fill.setAlphaF(kCurrentOpacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
}

void InspectorFaceRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from reaching the parent widgets; only a left press arms the
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void InspectorFaceRow::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A click needs a left press, a left release and a release point inside the row, so dragging
    // off the row before letting go cancels it; m_pressed is cleared in every case.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        select();
}

void InspectorFaceRow::changeEvent(QEvent* event)
{
    // The base class handles the event first; a palette change, such as a switch between light and
    // dark, then recolours the checkmark and the mark.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawColours();
}

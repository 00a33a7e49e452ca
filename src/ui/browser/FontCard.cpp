/*
 * Builds and paints the grid card of one font family: a sample label with a drag overlay over it,
 * above a footer holding the name, the face count, the activation toggle, the hover buttons and
 * the feature markers. Binder pushes flow through setFamily and the setters. From there,
 * updateFooter chooses between buttons and markers, and refreshSample hands CardSample a request
 * built from the current width, preview text and size. Painting caches the rounded fill and border
 * per look in QPixmapCache and copies only the edge band when it can. Clicks, drags and button
 * presses leave the card as signals.
 */
#include "ui/browser/FontCard.h"
#include "ui/panes/CardSample.h"

#include "interaction/FontDragOverlay.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/ItemClick.h"
#include "ui/panes/SampleLabel.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/ElidedLabel.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal kNamePixelSize = 10.5;
constexpr qreal kCountPixelSize = 9;
constexpr int kFlexibleSpace = 3;
constexpr int kButtonSize = 16;

// Alpha fractions for the chrome: the accent colour when selected, otherwise the window text
// colour.
constexpr double kSelectedFill = 0.10;
constexpr double kHoverFill = 0.04;
constexpr double kRestFill = 0.015;
constexpr double kSelectedBorder = 0.70;
constexpr double kRestBorder = 0.09;
constexpr double kDividerOpacity = 0.5;

} // namespace

// A 5-point coloured circle marking a feature of the family, with the feature's name as its hover help.
class FontCard::Dot final : public QWidget {
public:
    Dot(const QColor& color, const char* kind, const TextKey& title, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        // The kind string goes into the "marker" property that visibleMarkers' callers read. The
        // fixed size gives every dot the same 5×5 box in the footer.
        setProperty("marker", QString::fromLatin1(kind));
        setFixedSize(kDotSize, kDotSize);
        HoverHelp::attach(this, title);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

// A symbol drawn bare: no bezel, no background, whatever the pointer does.
class FontCard::SymbolButton final : public QAbstractButton {
public:
    explicit SymbolButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        setFixedSize(kButtonSize, kButtonSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QSize size = iconSize();
        // The icon is centred at its icon size inside the 16×16 button; for example, a 10×10 icon
        // size gives a target at (3,3).
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        icon().paint(&painter, target);
    }
};

QString FontCard::sampleText(const QString& previewText, const QString& familyName)
{
    return CardSample::text(previewText, familyName);
}

double FontCard::sampleFontSize(double previewSize)
{
    return CardSample::fontSize(previewSize);
}

double FontCard::sampleFrameHeight(double previewSize)
{
    // A sample size of 32 gives 60.8, so the frame stays at 84; the frame grows only for sample
    // sizes above 84/1.9 ≈ 44.2.
    return std::max(sampleFontSize(previewSize) * 1.9, 84.0);
}

int FontCard::heightFor(double previewSize)
{
    // The frame is rounded up so a fractional frame is never cut. With the minimum frame of 84: 84
    // + 2×12 = 108, then 1 for the divider and 18 + 2×6 for the footer, 139 in all.
    const int sampleArea = static_cast<int>(std::ceil(sampleFrameHeight(previewSize))) + 2 * kSamplePaddingV;
    return sampleArea + 1 + kFooterContentHeight + 2 * kFooterPaddingV;
}

FontRecord FontCard::face(const FontFamily& family)
{
    return family.representative();
}

// m_cardSample takes a reference to *m_sample. This works only because m_sample is declared before
// it in the class, and so is initialised first.
FontCard::FontCard(const LibraryItem::Parts& parts, SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_sample(new SampleLabel(this))
    , m_cardSample(queue, *m_sample, *this)
    , m_dragOverlay(new FontDragOverlay(parts.hostBridge, queue.renderer(), this))
{
    setObjectName(QStringLiteral("FontCard"));
    m_sample->setObjectName(QStringLiteral("sample"));
    // Clicks on the sample are the overlay's, which tells them from drags.
    m_sample->setAttribute(Qt::WA_TransparentForMouseEvents);
    // resizeEvent sets the overlay's geometry to the sample area itself.
    m_dragOverlay->setFollowsParent(false);
    // A click the overlay recognises selects the family by the same path as a release that
    // ItemClick accepts in mouseReleaseEvent.
    m_dragOverlay->setOnClick([this] { select(); });
    m_dragOverlay->setOnApplied([this](const HostBridgeApplyResult& result) { emit sampleApplied(result); });
    buildFooter(parts);
}

void FontCard::buildFooter(const LibraryItem::Parts& parts)
{
    // The footer belongs to no layout of the card; resizeEvent places it along the bottom edge.
    m_footer = new QWidget(this);
    m_footer->setObjectName(QStringLiteral("footer"));
    auto* layout = new QHBoxLayout(m_footer);
    layout->setContentsMargins(kFooterPaddingH, kFooterPaddingV, kFooterPaddingH, kFooterPaddingV);
    layout->setSpacing(kFooterSpacing);

    // The family name, cut in the middle when the footer is too narrow for it.
    m_name = new ElidedLabel(Qt::ElideMiddle, m_footer);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setFont(Styles::font(kNamePixelSize));
    m_count = new QLabel(m_footer);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Styles::font(kCountPixelSize, QFont::Medium));
    // Cards sit on a scroll area's base background, whose foreground role would otherwise be Text.
    m_name->setForegroundRole(QPalette::WindowText);
    m_count->setForegroundRole(QPalette::WindowText);

    m_activation = new ActivationToggle(parts.library, parts.activation, parts.folders, true, m_footer);
    m_activation->setObjectName(QStringLiteral("activationToggle"));

    auto makeButton = [this](const char* name) {
        auto* button = new SymbolButton(m_footer);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    m_favoriteButton = makeButton("favoriteButton");
    m_compareButton = makeButton("compareButton");
    HoverHelp::attach(m_compareButton, { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Comparer") },
        { "FontCard",
            QT_TRANSLATE_NOOP("FontCard", "Ajouter à la comparaison ou l'en retirer (jusqu'à quatre polices).") });
    // Both buttons ignore clicks on an unbound card; updateFooter shows them only when the card
    // has a family.
    connect(m_favoriteButton, &QAbstractButton::clicked, this, [this] {
        if (m_family)
            emit favoriteToggleRequested(m_family->name);
    });
    connect(m_compareButton, &QAbstractButton::clicked, this, [this] {
        if (m_family)
            emit comparisonToggleRequested(m_face.postScriptName);
    });

    m_favoriteMarker = new QLabel(m_footer);
    m_favoriteMarker->setObjectName(QStringLiteral("favoriteMarker"));
    m_favoriteMarker->setProperty("marker", QStringLiteral("favorite"));

    // updateFooter relies on this order, because it addresses the dots by index 0 to 3.
    m_dots = {
        new Dot(Styles::purple(), "variable", { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Variable") }, m_footer),
        new Dot(Styles::pink(), "color", { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Police couleur") }, m_footer),
        new Dot(Styles::teal(), "monospace", { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Monospace") }, m_footer),
        new Dot(Styles::orange(), "license", { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Licence restrictive") },
            m_footer),
    };

    layout->addWidget(m_name);
    layout->addWidget(m_count);
    // The expanding spacer pushes everything after the count to the right edge.
    layout->addSpacerItem(new QSpacerItem(kFlexibleSpace, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addWidget(m_activation);
    layout->addWidget(m_favoriteButton);
    layout->addWidget(m_compareButton);
    layout->addWidget(m_favoriteMarker);
    for (QWidget* dot : std::as_const(m_dots))
        layout->addWidget(dot);
    // applyPalette makes the first, forced drawing of the symbols, which is also the only kind of
    // drawing that sets the marker star.
    applyPalette();
    updateFooter();
}

void FontCard::setFamily(const FontFamily& family)
{
    // The key, the NFC form of the name, is set before the sample is refreshed at the end of this
    // method.
    m_cardSample.setKey(Text::nfc(family.name));
    m_family = family;
    m_face = face(family);
    // The drag carries the preview text as the user wrote it, even empty.
    m_dragOverlay->setRecord(m_face);
    m_dragOverlay->setPreviewText(m_previewText);
    m_name->setText(family.name);
    m_activation->setFamily(family);
    // The count shows only for families of two or more faces; for example, 1 face hides it and 6
    // faces show "6".
    if (family.faces.size() >= 2) {
        m_count->setText(tr("%1").arg(static_cast<qlonglong>(family.faces.size())));
        m_count->show();
    } else {
        m_count->hide();
    }
    // The footer is updated first, then the chrome is repainted, then the sample is requested; the
    // request reads the width the delegate set before this call.
    updateFooter();
    update();
    refreshSample();
}

void FontCard::clearFamily()
{
    // The selection, favourite and comparison flags are kept as they are; isSelected, isFavorite
    // and isInComparison still report false while m_family is empty.
    m_family.reset();
    m_face = {};
    m_dragOverlay->setRecord(std::nullopt);
    m_cardSample.clear();
    m_click.reset();
    m_sample->clearSample();
    m_activation->clearFamily();
    // This ends the hover state, so a card bound again later starts without it.
    setHovering(false);
}

void FontCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Only the cards that gain or lose the selection are drawn again: stepping through the grid would
    // otherwise repaint every card on screen at each step.
    if (isSelected() != m_paintedSelected)
        update();
}

void FontCard::setFavorite(bool favorite)
{
    if (favorite == m_favorite)
        return;
    m_favorite = favorite;
    updateFooter();
}

void FontCard::setInComparison(bool compared)
{
    if (compared == m_compared)
        return;
    m_compared = compared;
    updateFooter();
}

void FontCard::setPreview(const QString& text, double size)
{
    // An identical push does nothing, not even a new sample request.
    if (text == m_previewText && size == m_previewSize)
        return;
    m_previewText = text;
    m_previewSize = size;
    m_dragOverlay->setPreviewText(text);
    // The card's height, and so its owner's rebinding, changes only above some 55 points: below that the
    // sample follows the size by itself.
    refreshSample();
}

std::optional<FaceRenderer::Request> FontCard::sampleRequest() const
{
    if (!m_family)
        return std::nullopt;
    const double fontSize = sampleFontSize(m_previewSize);
    const double frame = sampleFrameHeight(m_previewSize);
    const QString text = sampleText(m_previewText, m_family->name);
    // The sample's width is the card's width minus the padding on both sides; for example, a
    // 240-wide card leaves 214.
    return CardSample::request(m_face, text, fontSize, width() - 2 * kSamplePaddingH, frame, *this);
}

void FontCard::refreshSample()
{
    // No request is made before a family is bound, or while the card is 26 wide or less (as before
    // its first resize); resizeEvent calls this again.
    if (!m_family || width() <= 2 * kSamplePaddingH)
        return;
    m_cardSample.refresh([this] { return sampleRequest(); });
}

QList<QWidget*> FontCard::visibleMarkers() const
{
    QList<QWidget*> shown;
    // isHidden is tested rather than isVisible, so the answer holds even while the card itself is
    // not on screen.
    if (!m_favoriteMarker->isHidden())
        shown.append(m_favoriteMarker);
    for (QWidget* dot : m_dots) {
        if (!dot->isHidden())
            shown.append(dot);
    }
    return shown;
}

QRect FontCard::sampleArea() const
{
    // The sample area is everything above the footer and the 1-pixel divider. For example, a
    // 139-high card with a 30-high footer gives 108; the max keeps it at 0 when the card is
    // shorter than that.
    return { 0, 0, width(), std::max(0, height() - 1 - m_footer->height()) };
}

void FontCard::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    updateFooter();
    update();
}

void FontCard::updateFooter()
{
    const bool favorite = isFavorite();
    // Buttons and markers exclude each other: over a bound card the favourite and comparison
    // buttons show, otherwise the favourite star and the feature dots.
    const bool buttons = m_hovering && m_family;
    // Unforced, a button's symbol is redrawn only when its state differs from the last drawing.
    drawSymbols(false);
    m_favoriteButton->setVisible(buttons);
    m_compareButton->setVisible(buttons);
    m_favoriteMarker->setVisible(!buttons && favorite);
    const bool markers = !buttons && m_family;
    // The variable and colour dots count if any face has the flag; the monospace dot counts only
    // if the representative face has it.
    auto anyFace = [this](bool FontRecord::*flag) {
        return std::any_of(m_family->faces.cbegin(), m_family->faces.cend(),
            [flag](const FontRecord& record) { return record.*flag; });
    };
    // m_family is read only when markers is true, which requires a family, so the short-circuit
    // keeps an empty family from being dereferenced.
    m_dots[0]->setVisible(markers && anyFace(&FontRecord::isVariable));
    m_dots[1]->setVisible(markers && anyFace(&FontRecord::isColor));
    m_dots[2]->setVisible(markers && m_face.isMonospace);
    m_dots[3]->setVisible(markers && m_family->riskyLicense());
}

void FontCard::drawSymbols(bool force)
{
    const bool favorite = isFavorite();
    const bool compared = isInComparison();
    const QColor secondary = Styles::secondaryLabel(palette());
    // m_drawnFavorite starts empty, so the first comparison always differs even without force.
    if (force || m_drawnFavorite != favorite) {
        m_drawnFavorite = favorite;
        Symbols::setSymbol(m_favoriteButton, favorite ? QStringLiteral("star.fill") : QStringLiteral("star"),
            kButtonSymbolSize, favorite ? Styles::yellow() : secondary);
        HoverHelp::attach(m_favoriteButton, { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Favori") },
            favorite ? TextKey { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Retirer des favoris.") }
                     : TextKey { "FontCard", QT_TRANSLATE_NOOP("FontCard", "Ajouter aux favoris.") });
    }
    if (force || m_drawnCompared != compared) {
        m_drawnCompared = compared;
        Symbols::setSymbol(m_compareButton,
            compared ? QStringLiteral("rectangle.split.1x2.fill") : QStringLiteral("rectangle.split.1x2"),
            kButtonSymbolSize, secondary);
    }
    // The marker star does not change with state, so only a forced drawing sets it: at
    // construction and on palette changes.
    if (force)
        Symbols::setSymbol(m_favoriteMarker, QStringLiteral("star.fill"), kMarkerStarSize, Styles::yellow());
}

void FontCard::select()
{
    if (!m_family)
        return;
    emit selectRequested(m_family->name, m_face.postScriptName);
}

void FontCard::paintEvent(QPaintEvent*)
{
    const QColor text = palette().color(QPalette::WindowText);
    const QColor accent = Styles::accent(palette());
    const bool selected = isSelected();
    // The selection painted here is recorded so setSelected can tell whether the card on screen is
    // out of date.
    m_paintedSelected = selected;
    const QColor fill = selected ? Styles::withAlpha(accent, kSelectedFill)
                                 : Styles::withAlpha(text, m_hovering ? kHoverFill : kRestFill);
    const QColor border = selected ? Styles::withAlpha(accent, kSelectedBorder) : Styles::withAlpha(text, kRestBorder);
    // The line width also enters the cache key and the size of the edge band below.
    const double lineWidth = selected ? 1.5 : 1.0;
    const qreal ratio = devicePixelRatioF();

    // A card on a plain opaque background (the grid's) has its chrome drawn over that colour once: copying
    // opaque pixels costs a fraction of blending the translucent fill and border over every card at each paint.
    const QWidget* parent = parentWidget();
    const QBrush under = parent ? parent->palette().brush(parent->backgroundRole()) : QBrush();
    // The parent's colour is known to lie under the card only if the parent fills its own
    // background with an opaque solid brush and does not claim opaque painting.
    const bool overPlain = parent && parent->autoFillBackground() && under.style() == Qt::SolidPattern
        && under.isOpaque() && !parent->testAttribute(Qt::WA_OpaquePaintEvent);
    const QColor backdrop = overPlain ? under.color() : QColor(Qt::transparent);

    // Every card of a grid has the same size, so the antialiased background and border are drawn once per
    // look and reused: rasterising the rounded shapes for each card would cost more than the rest of a frame.
    const QString key = QStringLiteral("FontCard:%1x%2@%3:%4:%5:%6:%7")
                            .arg(QString::number(width()), QString::number(height()), QString::number(ratio),
                                QString::number(fill.rgba(), 16), QString::number(border.rgba(), 16),
                                QString::number(lineWidth), QString::number(backdrop.rgba(), 16));
    QPixmap chrome;
    // Any change of size, pixel ratio, colours, line width or backdrop gives another key and so
    // another image; cards that look alike share one.
    if (!QPixmapCache::find(key, &chrome)) {
        // The image is in device pixels; with the ratio set on it, the painter below still works
        // in card coordinates.
        chrome = QPixmap(size() * ratio);
        chrome.setDevicePixelRatio(ratio);
        // The image is filled with the parent's colour when over a plain background, which makes
        // it opaque; otherwise it is transparent.
        chrome.fill(backdrop);
        QPainter painter(&chrome);
        painter.setRenderHint(QPainter::Antialiasing);
        // Stroked inside the card's edge: the border takes no room outside it.
        const QRectF outer = QRectF(rect());
        // For example, a 1.5 line width insets the path by 0.75, so the stroke's outer edge meets
        // the card's edge.
        const QRectF inner = outer.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
        QPainterPath shape;
        shape.addRoundedRect(outer, kCornerRadius, kCornerRadius);
        painter.fillPath(shape, fill);
        QPainterPath edge;
        // The radius shrinks by the same half width, so the stroke follows the outer curve.
        edge.addRoundedRect(inner, kCornerRadius - lineWidth / 2, kCornerRadius - lineWidth / 2);
        painter.setPen(QPen(border, lineWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(edge);
        painter.end();
        QPixmapCache::insert(key, chrome);
    }

    QPainter painter(this);
    // Only the band along the edge holds the rounded corners and the border; inside it the chrome is the
    // fill alone, which a solid fill blends to the same pixels for a fraction of the cost of the image.
    const int band = kCornerRadius + static_cast<int>(std::ceil(lineWidth)) + 1;
    const QRect inside = rect().adjusted(band, band, -band, -band);
    // The whole image is copied when it is opaque, when the card is too small to have an inside,
    // or at a fractional ratio, where the device-pixel source rectangles below would be truncated
    // to whole numbers.
    if (overPlain || inside.isEmpty() || ratio != std::floor(ratio)) {
        painter.drawPixmap(0, 0, chrome);
    } else {
        const auto part = [&](const QRect& area) {
            painter.drawPixmap(
                area, chrome, QRect(area.x() * ratio, area.y() * ratio, area.width() * ratio, area.height() * ratio));
        };
        // The image is drawn as four strips, top and bottom at full width and left and right
        // between them, so no pixel is drawn twice.
        part(QRect(0, 0, width(), band));
        part(QRect(0, height() - band, width(), band));
        part(QRect(0, band, band, inside.height()));
        part(QRect(width() - band, band, band, inside.height()));
        painter.fillRect(inside, fill);
    }
    // The divider runs where the card's sides are straight, between the inner edges of the border.
    QColor divider = Styles::separator(palette());
    // The divider uses the separator colour at half its own alpha.
    divider.setAlphaF(divider.alphaF() * kDividerOpacity);
    const int inset = static_cast<int>(std::ceil(lineWidth));
    // The divider is one pixel tall, on the row just under the sample area, and inset by the
    // rounded-up border width on each side: 2 when selected, 1 otherwise.
    painter.fillRect(QRect(inset, sampleArea().bottom() + 1, width() - 2 * inset, 1), divider);
}

void FontCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int footerHeight = kFooterContentHeight + 2 * kFooterPaddingV;
    // The footer keeps a fixed height of 30 along the bottom, and the sample area takes the rest;
    // this is why sampleArea reads the footer's height.
    m_footer->setGeometry(0, height() - footerHeight, width(), footerHeight);
    const QRect area = sampleArea();
    // The label gets the padded area and the overlay the whole area; the overlay is raised so it
    // stays above the label and receives the presses.
    m_sample->setGeometry(area.adjusted(kSamplePaddingH, kSamplePaddingV, -kSamplePaddingH, -kSamplePaddingV));
    m_dragOverlay->setGeometry(area);
    m_dragOverlay->raise();
    // A new width changes the request, so the sample is asked for again.
    refreshSample();
}

void FontCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sample is asked for again only when CardSample reports a request pending, so showing a
    // card does not repeat a request.
    if (m_cardSample.pending())
        refreshSample();
}

void FontCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The label colours and symbols follow the palette, and the sample is requested again
        // after a change of colours.
        applyPalette();
        refreshSample();
    }
}

void FontCard::applyPalette()
{
    Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_count, Styles::secondaryLabel(palette()));
    drawSymbols(true);
}

void FontCard::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FontCard::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void FontCard::mousePressEvent(QMouseEvent* event)
{
    // ItemClick is given the sample area at both press and release.
    m_click.press(event, sampleArea());
}

void FontCard::mouseReleaseEvent(QMouseEvent* event)
{
    // A release that ItemClick accepts as a click selects the family.
    if (m_click.release(event, sampleArea()))
        select();
}

void FontCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted even on an unbound card, so it does not travel on to the parent.
    event->accept();
    if (m_family)
        emit contextMenuRequested(m_family->name, event->globalPos());
}

/*
 * Lays out one family row of the browser list and keeps it in step with what its binder pushes.
 * The constructor builds a fixed widget tree (header, queued sample with a drag overlay, hidden
 * faces box) once; setFamily and the setters then refresh only the parts their state touches,
 * through the refresh helpers. Row height is pure arithmetic in heightFor, matched by the sample's
 * fixed height and the faces box, so a view can size rows without fonts. Clicks, buttons and the
 * context menu never change shared state here: they emit requests, and only the expansion and
 * hover state live in the row.
 */
#include "ui/browser/FontRow.h"

#include "app/FamilyBadges.h"
#include "google/GoogleFontsCatalog.h"
#include "interaction/FontDragOverlay.h"
#include "platform/Text.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/ItemClick.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ActivationToggle.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The sample line is this multiple of the preview size, rounded up by sampleHeight: a 24-pixel
// preview gives ceil(31.2) = 32 pixels.
constexpr double kLineFactor = 1.3;
// The chevron button is this wide while its drawn symbol is smaller, leaving room for the symbol
// to turn in place.
constexpr int kChevronFrame = 11;
constexpr int kChevronSize = 9;
constexpr int kActionSymbolSize = 12;
constexpr int kStarSize = 11;
constexpr qreal kCountPaddingH = 5;
constexpr qreal kCountPaddingV = 1;
constexpr qreal kCountFillOpacity = 0.5;

// Symbol names for the hover buttons, each with a filled variant shown while the state is on.
constexpr auto kFavoriteSymbol = "star";
constexpr auto kFavoriteOnSymbol = "star.fill";
constexpr auto kCompareSymbol = "rectangle.split.1x2";
constexpr auto kCompareOnSymbol = "rectangle.split.1x2.fill";

} // namespace

// The chevron that opens the faces: pointing right when closed, down when open. Invisible and inert
// for a family of one face, though it keeps its place so names line up.
class FontRow::Disclosure final : public QAbstractButton {
public:
    explicit Disclosure(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("disclosure"));
        setProperty(Symbols::kProperty, QStringLiteral("chevron.right"));
        setFocusPolicy(Qt::NoFocus);
        setFixedWidth(kChevronFrame);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    void setOpen(bool open)
    {
        // The angle is kept as a property and read by paintEvent; 90 degrees turns the
        // right-pointing chevron to point down.
        setProperty("rotation", open ? 90 : 0);
        update();
    }

    void setUsable(bool usable)
    {
        setEnabled(usable);
        // A click on the hidden chevron of a one-face family is a click on the row.
        setAttribute(Qt::WA_TransparentForMouseEvents, !usable);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A disabled chevron paints nothing but still takes its width.
        if (!isEnabled())
            return;
        const QPixmap chevron = Symbols::pixmap(
            QStringLiteral("chevron.right"), kChevronSize, Styles::tertiaryLabel(palette()), devicePixelRatioF());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre before rotating, and drawing the pixmap centred on it,
        // makes the chevron turn about its own middle.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(property("rotation").toInt());
        painter.drawPixmap(QPointF(-kChevronSize / 2.0, -kChevronSize / 2.0), chevron);
    }
};

// The number of faces on a faint capsule.
class FontRow::Count final : public QWidget {
public:
    explicit Count(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("faceCount"));
        setFont(Styles::font(kCountSize, QFont::Medium));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    void setCount(qsizetype count)
    {
        // The text lives in a dynamic property; the geometry update lets the layout widen the
        // capsule when the count gains a digit.
        const QString text = FontRow::tr("%1").arg(count);
        setProperty("text", text);
        updateGeometry();
        update();
    }
    QString text() const { return property("text").toString(); }

    QSize sizeHint() const override
    {
        // The capsule is the text's advance and line height plus padding, rounded up: a
        // 12.4-pixel-wide number gives 12.4 + 10 = 23 pixels.
        const QFontMetricsF metrics(font());
        return { static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kCountPaddingH)),
            static_cast<int>(std::ceil(metrics.height() + 2 * kCountPaddingV)) };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        QPainterPath capsule;
        // A corner radius of half the height rounds both ends into semicircles.
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        painter.fillPath(capsule, Styles::withOpacity(Styles::quaternaryFill(palette()), kCountFillOpacity));
        painter.setPen(Styles::secondaryLabel(palette()));
        painter.drawText(bounds, Qt::AlignCenter, text());
    }
};

QString FontRow::sampleText(const QString& previewText, const QString& familyName)
{
    return previewText.isEmpty() ? familyName : previewText;
}

int FontRow::sampleHeight(double previewSize)
{
    return static_cast<int>(std::ceil(previewSize * kLineFactor));
}

int FontRow::heightFor(const FontFamily& family, bool expanded, double previewSize)
{
    // Header, spacing, padding top and bottom, and the sample: with a 24-pixel preview, 28 + 20 +
    // 7 + 32 = 87. The faces add only when open and the family has two faces or more, the same
    // test refreshFaces uses, e.g. three faces add three face-row heights plus the bottom margin.
    int height = 2 * kPaddingV + kHeaderHeight + kSpacing + sampleHeight(previewSize);
    if (expanded && family.faces.size() >= 2)
        height += static_cast<int>(family.faces.size()) * FaceRow::heightFor(previewSize) + kFacesBottom;
    return height;
}

FontRow::FontRow(const Parts& parts, SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_faceBrowsing(parts.browsing)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("fontRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // The outer layout stacks the main row and the faces box; the trailing stretch takes any extra
    // height so the content stays at the top of a taller cell.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* mainRow = new QWidget(this);
    mainRow->setObjectName(QStringLiteral("mainRow"));
    auto* mainLayout = new QVBoxLayout(mainRow);
    mainLayout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    mainLayout->setSpacing(kSpacing);
    auto* header = new QWidget(mainRow);
    header->setObjectName(QStringLiteral("header"));
    header->setFixedHeight(kHeaderHeight);
    buildHeader(header, parts.item);
    mainLayout->addWidget(header);
    m_sample = new QueuedSampleLabel(queue, mainRow);
    m_sample->setObjectName(QStringLiteral("sample"));
    mainLayout->addWidget(m_sample);
    // The overlay is a child of the sample, so a click on the sample activates the row through
    // this callback rather than through the row's own mouse handlers.
    m_dragOverlay = new FontDragOverlay(parts.item.hostBridge, queue.renderer(), m_sample);
    m_dragOverlay->setOnClick([this] { activate(); });
    m_dragOverlay->setOnApplied([this](const HostBridgeApplyResult& result) { emit sampleApplied(result); });
    layout->addWidget(mainRow);

    m_faces = new QWidget(this);
    m_faces->setObjectName(QStringLiteral("faces"));
    m_facesLayout = new QVBoxLayout(m_faces);
    m_facesLayout->setContentsMargins(kFacesIndent, 0, 0, kFacesBottom);
    m_facesLayout->setSpacing(0);
    m_faces->hide();
    layout->addWidget(m_faces);
    layout->addStretch(1);

    // Run with no family yet: the name is blank, the count and chevron are off, and the hover
    // actions stay hidden.
    drawColours();
    refreshHeight();
    refreshActions();
}

void FontRow::buildHeader(QWidget* header, const LibraryItem::Parts& parts)
{
    // Left to right: chevron, name, count, badges, activation pill, a gap and stretch that push
    // the hover actions and star to the right edge.
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kHeaderSpacing);

    m_disclosure = new Disclosure(header);
    HoverHelp::attach(m_disclosure, { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Graisses") },
        { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Afficher ou masquer les graisses de la famille.") });
    connect(m_disclosure, &QAbstractButton::clicked, this, &FontRow::toggleExpanded);
    layout->addWidget(m_disclosure);

    m_name = new QLabel(header);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(Styles::font(kNameSize, QFont::Medium));
    // A long name gives way to the controls rather than widening the row.
    m_name->setMinimumWidth(1);
    layout->addWidget(m_name);

    m_count = new Count(header);
    layout->addWidget(m_count);

    m_badgeBox = new QWidget(header);
    m_badgeBox->setObjectName(QStringLiteral("badges"));
    m_badgeLayout = new QHBoxLayout(m_badgeBox);
    m_badgeLayout->setContentsMargins(0, 0, 0, 0);
    m_badgeLayout->setSpacing(kBadgeSpacing);
    layout->addWidget(m_badgeBox);

    m_pill = new ActivationToggle(parts.library, parts.activation, parts.folders, false, header);
    layout->addWidget(m_pill);

    layout->addSpacing(kMinimumGap - kHeaderSpacing);
    layout->addStretch(1);

    m_actions = new QWidget(header);
    m_actions->setObjectName(QStringLiteral("hoverActions"));
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(kActionSpacing);
    m_favoriteButton = new QToolButton(m_actions);
    m_favoriteButton->setObjectName(QStringLiteral("favoriteButton"));
    m_compareButton = new QToolButton(m_actions);
    m_compareButton->setObjectName(QStringLiteral("compareButton"));
    for (QToolButton* button : { m_favoriteButton, m_compareButton }) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFont(Styles::font(Styles::kCaption));
        actions->addWidget(button);
    }
    // Both buttons only emit requests, and only while a family is bound; the compare request names
    // the representative face, not the family.
    connect(m_favoriteButton, &QToolButton::clicked, this, [this] {
        if (m_family)
            emit favoriteToggleRequested(m_family->name);
    });
    connect(m_compareButton, &QToolButton::clicked, this, [this] {
        if (m_family)
            emit comparisonToggleRequested(m_representative);
    });
    HoverHelp::attach(m_compareButton, { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Comparer") },
        { "FontRow",
            QT_TRANSLATE_NOOP("FontRow", "Ajouter à la comparaison ou l'en retirer (jusqu'à quatre polices).") });
    layout->addWidget(m_actions);

    // The star shows a favourite at rest, independent of hover; refreshActions sets its
    // visibility.
    m_star = new QLabel(header);
    m_star->setObjectName(QStringLiteral("favoriteStar"));
    Symbols::setSymbol(m_star, QStringLiteral("star.fill"), kStarSize, Styles::yellow());
    m_star->hide();
    layout->addWidget(m_star);
}

void FontRow::setFamily(const FontFamily& family)
{
    // Comparing names canonically lets a rebind of the same family, for example with updated
    // faces, keep its open faces, while a different family always starts closed.
    const bool sameFamily = m_family && Text::canonicallyEqual(m_family->name, family.name);
    m_family = family;
    // An empty family has no representative, which refreshActions reads to keep the compare symbol
    // off, so this must be set before the refreshes below.
    m_representative = family.faces.isEmpty() ? QString() : family.representative().postScriptName;
    if (!sameFamily)
        m_expanded = false;
    refreshHeader();
    refreshBadges();
    m_pill->setFamily(family);
    refreshActions();
    refreshSample();
    refreshFaces();
    refreshHeight();
    // A recycled row may be rebound while the pointer is already over it, so the hover state is
    // read from the mouse rather than left as it was.
    setHovering(underMouse());
    update();
}

void FontRow::clearFamily()
{
    m_family.reset();
    m_representative.clear();
    m_expanded = false;
    // Resetting the click stops a press made on the previous family from activating the row on
    // release.
    m_click.reset();
    m_pill->clearFamily();
    m_sample->clearContent();
    m_dragOverlay->setRecord(std::nullopt);
    refreshFaces();
    setHovering(false);
}

void FontRow::setExpanded(bool expanded)
{
    // Setting the kept state emits nothing; only toggleExpanded reports a change.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refreshHeader();
    refreshFaces();
    refreshHeight();
}

void FontRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    refreshActions();
    update();
}

void FontRow::setFavorite(bool favorite)
{
    if (favorite == m_favorite)
        return;
    m_favorite = favorite;
    refreshActions();
}

void FontRow::setInComparison(bool compared)
{
    if (compared == m_compared)
        return;
    m_compared = compared;
    refreshActions();
}

void FontRow::setPreview(const QString& text, double size)
{
    // Equal text and size change nothing; the height is refreshed only when the size moved, since
    // the text never affects it.
    if (text == m_previewText && size == m_previewSize)
        return;
    const bool resized = size != m_previewSize;
    m_previewText = text;
    m_previewSize = size;
    if (resized)
        refreshHeight();
    refreshSample();
}

void FontRow::activate()
{
    if (!m_family)
        return;
    // Selection is requested first, then a family of two faces or more also opens or closes its
    // faces.
    emit selectRequested(m_family->name, m_representative);
    if (m_family->faces.size() >= 2)
        toggleExpanded();
}

void FontRow::toggleExpanded()
{
    // Single-face and unbound rows ignore the toggle, matching the inert chevron.
    if (!m_family || m_family->faces.size() < 2)
        return;
    setExpanded(!m_expanded);
    // Emitted after setExpanded so the signal carries the new state.
    emit expandedChanged(m_family->name, m_expanded);
}

QStringList FontRow::sampleKeys() const
{
    QStringList keys;
    if (!m_family)
        return keys;
    // The family key matches the one refreshSample gives the sample; face rows without a face,
    // left after closing, add nothing.
    keys.append(m_family->name);
    for (const FaceRow* row : m_faceRows) {
        if (row->face())
            keys.append(FaceRow::sampleKey(*row->face()));
    }
    return keys;
}

QAbstractButton* FontRow::disclosureButton() const
{
    return m_disclosure;
}

QWidget* FontRow::countLabel() const
{
    return m_count;
}

QList<Badge*> FontRow::badges() const
{
    // Only direct children count, so widgets nested inside a badge are never taken for badges.
    return m_badgeBox->findChildren<Badge*>(QString(), Qt::FindDirectChildrenOnly);
}

QSize FontRow::sizeHint() const
{
    // An unbound row is sized as an empty family, header and sample only; the width asks just for
    // the side padding.
    const int height
        = m_family ? heightFor(*m_family, m_expanded, m_previewSize) : heightFor(FontFamily {}, false, m_previewSize);
    return { 2 * kPaddingH, height };
}

void FontRow::refreshHeader()
{
    const qsizetype faces = m_family ? m_family->faces.size() : 0;
    m_name->setText(m_family ? m_family->name : QString());
    m_disclosure->setUsable(faces >= 2);
    m_disclosure->setOpen(m_expanded && faces >= 2);
    // The count is set even while hidden, so it is ready when a rebind shows it.
    m_count->setVisible(faces >= 2);
    m_count->setCount(faces);
}

void FontRow::refreshBadges()
{
    // Each badge remembers its kind in a property; the shown list is compared in order with the
    // wanted one, and the badges are rebuilt only when they differ, so rebinding a recycled row to
    // a like family leaves them alone.
    const QList<FamilyBadges::Kind> kinds
        = m_family ? FamilyBadges::of(*m_family, GoogleFontsCatalog::installRoot()) : QList<FamilyBadges::Kind> {};
    QList<FamilyBadges::Kind> shown;
    for (const Badge* badge : badges())
        shown.append(static_cast<FamilyBadges::Kind>(badge->property("kind").toInt()));
    if (shown == kinds)
        return;
    // On any difference all badges go and the full list is recreated: shown [A] and wanted [A, B]
    // deletes A and creates A and B.
    for (Badge* badge : badges())
        delete badge;
    for (FamilyBadges::Kind kind : kinds) {
        Badge* badge = Badge::create(kind, m_badgeBox);
        badge->setProperty("kind", static_cast<int>(kind));
        m_badgeLayout->addWidget(badge);
    }
    m_badgeBox->setVisible(!kinds.isEmpty());
}

void FontRow::refreshActions()
{
    const bool favorite = isFavorite();
    // The compare symbol is filled only when a representative face exists to compare.
    const bool inComparison = isInComparison() && !m_representative.isEmpty();
    const QColor tint = Styles::secondaryLabel(palette());
    Symbols::setSymbol(
        m_favoriteButton, QLatin1String(favorite ? kFavoriteOnSymbol : kFavoriteSymbol), kActionSymbolSize, tint);
    Symbols::setSymbol(
        m_compareButton, QLatin1String(inComparison ? kCompareOnSymbol : kCompareSymbol), kActionSymbolSize, tint);
    // The hover help is re-attached so its text follows the favourite state.
    if (favorite)
        HoverHelp::attach(m_favoriteButton, { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Favori") },
            { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Retirer des favoris.") });
    else
        HoverHelp::attach(m_favoriteButton, { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Favori") },
            { "FontRow", QT_TRANSLATE_NOOP("FontRow", "Ajouter aux favoris.") });
    // The action buttons show only for a bound row that is hovered or selected.
    m_actions->setVisible(m_family && (m_hovering || isSelected()));
    m_star->setVisible(favorite);
}

void FontRow::refreshSample()
{
    // An empty or unbound family clears both the sample and the drag, so no stale face can be
    // dragged.
    if (!m_family || m_family->faces.isEmpty()) {
        m_sample->clearContent();
        m_dragOverlay->setRecord(std::nullopt);
        return;
    }
    const FontRecord representative = m_family->representative();
    // The drag carries the preview text as the user wrote it, even empty.
    m_dragOverlay->setRecord(representative);
    m_dragOverlay->setPreviewText(m_previewText);
    QueuedSampleLabel::Content content;
    // The family name keys the render, which sampleKeys reports; the file stamp lets a changed
    // file on disk yield a new render.
    content.key = m_family->name;
    content.face = QueuedSampleLabel::locate(representative);
    content.fileStamp = representative.fileStamp();
    content.postScriptName = representative.postScriptName;
    content.text = sampleText(m_previewText, m_family->name);
    content.pixelSize = m_previewSize;
    m_sample->setContent(content);
}

void FontRow::refreshFaces()
{
    // Closed means unbound, collapsed or a single face; the rows are cleared but kept for the next
    // opening.
    const bool open = m_family && m_expanded && m_family->faces.size() >= 2;
    if (!open) {
        for (FaceRow* row : std::as_const(m_faceRows))
            row->clearFace();
        m_faces->hide();
        return;
    }
    const QList<FontRecord> faces = m_family->sortedFaces();
    // Face rows are reused: the list grows or shrinks to the face count, e.g. five rows for three
    // faces deletes the last two, then every row is rebound in sorted order.
    while (m_faceRows.size() < faces.size()) {
        auto* row = new FaceRow(m_faceBrowsing, m_queue, m_faces);
        m_facesLayout->addWidget(row);
        m_faceRows.append(row);
    }
    while (m_faceRows.size() > faces.size())
        delete m_faceRows.takeLast();
    for (qsizetype i = 0; i < faces.size(); ++i)
        m_faceRows[i]->setFace(faces[i]);
    m_faces->show();
}

void FontRow::refreshHeight()
{
    // The sample's fixed height matches sampleHeight in heightFor; updateGeometry makes the view
    // read the new sizeHint.
    m_sample->setFixedHeight(sampleHeight(m_previewSize));
    updateGeometry();
}

void FontRow::setHovering(bool hovering)
{
    // Unchanged hover does nothing, so repeated enter events do not repaint.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    refreshActions();
    update();
}

void FontRow::drawColours()
{
    Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
}

void FontRow::paintEvent(QPaintEvent*)
{
    QColor fill;
    // Selection wins over hover; with neither, nothing is painted and the parent shows through.
    if (isSelected())
        fill = Styles::withOpacity(Styles::accent(palette()), kSelectedOpacity);
    else if (m_hovering)
        fill = Styles::withOpacity(Styles::primaryLabel(palette()), kHoverOpacity);
    else
        return;
    QPainter painter(this);
    painter.fillRect(rect(), fill);
}

void FontRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovering(true);
}

void FontRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    setHovering(false);
}

void FontRow::mousePressEvent(QMouseEvent* event)
{
    // ItemClick tracks the press against the row's rectangle and decides on release whether it was
    // a click that activates the row.
    m_click.press(event, rect());
}

void FontRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(event, rect()))
        activate();
}

void FontRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Accepting keeps the event from reaching the parent view, so only one menu request is made.
    event->accept();
    if (m_family)
        emit contextMenuRequested(m_family->name, event->globalPos());
}

void FontRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Palette changes recolour the name and the button symbols, which are tinted from the palette
    // when set.
    if (event->type() == QEvent::PaletteChange) {
        drawColours();
        refreshActions();
    }
}

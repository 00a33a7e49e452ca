#include "ui/adobe/AdobeFamilyCard.h"

#include "ui/panes/CardSample.h"

#include "app/Browsing.h"
#include "platform/Text.h"
#include "platform/WebPages.h"
#include "render/SampleRenderQueue.h"
#include "ui/adobe/AdobeFamilyItem.h"
#include "ui/adobe/AdobeFamilyRow.h"
#include "ui/panes/SampleLabel.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/Styles.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The plain name is set at 0.7 of the sample's font size, so a family shown without a rendered
// face reads smaller than a sample would.
constexpr double kPlainScale = 0.7;
// Alpha factors: the selected card takes an accent fill and border, a card at rest a faint tint of
// the text colour, and the divider keeps half the separator's alpha.
constexpr double kAdobeSelectedFill = 0.13;
constexpr double kAdobeSelectedBorder = 0.70;
constexpr double kAdobeRestFill = 0.015;
constexpr double kAdobeRestBorder = 0.09;
constexpr double kAdobeDividerOpacity = 0.5;

// With the card's constants this is 2 × 8 + 15 + 5 + 15 = 51 pixels.
int infoHeight()
{
    return 2 * AdobeFamilyCard::kInfoPaddingV + AdobeFamilyCard::kNameLineHeight + AdobeFamilyCard::kInfoSpacing
        + AdobeFamilyCard::kBadgeLineHeight;
}

// Unlike the library's cards, any space separator goes, a no-break space too.
bool isSpace(QChar c)
{
    // A line break is a control character and not Separator_Space, so it is never trimmed.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString AdobeFamilyCard::sampleText(const QString& previewText, const QString& familyName)
{
    // Each end is trimmed on its own. "  Hello \t" gives "Hello"; a text of only spaces ends with
    // begin equal to end, so the family name is returned.
    qsizetype begin = 0;
    qsizetype end = previewText.size();
    while (begin < end && isSpace(previewText.at(begin)))
        ++begin;
    while (end > begin && isSpace(previewText.at(end - 1)))
        --end;
    return begin == end ? familyName : previewText.mid(begin, end - begin);
}

double AdobeFamilyCard::sampleFontSize(double previewSize)
{
    return CardSample::fontSize(previewSize);
}

double AdobeFamilyCard::sampleAreaHeight(double previewSize)
{
    // With a 50-pixel font the area is 95; with a 30-pixel font 57 is raised to the 76 floor.
    return std::max(sampleFontSize(previewSize) * 1.9, 76.0);
}

int AdobeFamilyCard::heightFor(double previewSize)
{
    // The rounded-up sample area, the vertical sample padding, a 1-pixel divider and the info
    // strip: an area of 76 gives 76 + 24 + 1 + 51 = 152.
    return static_cast<int>(std::ceil(sampleAreaHeight(previewSize))) + 2 * kSamplePaddingV + 1 + infoHeight();
}

// m_cardSample is built on *m_sample, which works because m_sample is declared, and so
// initialised, before it.
AdobeFamilyCard::AdobeFamilyCard(const AdobeParts& parts, SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_sample(new SampleLabel(this))
    , m_cardSample(queue, *m_sample, *this)
    , m_plainSample(new QLabel(this))
    , m_info(new QWidget(this))
    , m_name(new QLabel(m_info))
    , m_count(new QLabel(m_info))
    , m_activeBadge(
          new Badge({ "AdobeFamilyCard", QT_TRANSLATE_NOOP("AdobeFamilyCard", "Active") }, Styles::green(), m_info))
    , m_inactiveBadge(
          new Badge({ "AdobeFamilyCard", QT_TRANSLATE_NOOP("AdobeFamilyCard", "Non active") }, Styles::gray(), m_info))
{
    setObjectName(QStringLiteral("AdobeFamilyCard"));
    m_sample->setObjectName(QStringLiteral("sample"));
    // Presses on the sample must reach the card, whose release handler does the selecting.
    m_sample->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_plainSample->setObjectName(QStringLiteral("plainSample"));
    m_plainSample->setTextFormat(Qt::PlainText);
    m_plainSample->setWordWrap(true);
    m_plainSample->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Shown only when setFamily finds no library family, in place of the rendered sample.
    m_plainSample->hide();

    m_info->setObjectName(QStringLiteral("info"));
    auto* info = new QVBoxLayout(m_info);
    info->setContentsMargins(kInfoPaddingH, kInfoPaddingV, kInfoPaddingH, kInfoPaddingV);
    info->setSpacing(kInfoSpacing);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(Styles::font(kNameSize, QFont::Medium));
    // The fixed name height keeps the info strip at infoHeight(); a minimum width of 1 lets a long
    // name shrink rather than widen the card.
    m_name->setFixedHeight(kNameLineHeight);
    m_name->setMinimumWidth(1);
    info->addWidget(m_name);
    auto* badges = new QHBoxLayout;
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(kInfoSpacing);
    m_activeBadge->setObjectName(QStringLiteral("activeBadge"));
    m_inactiveBadge->setObjectName(QStringLiteral("inactiveBadge"));
    badges->addWidget(m_activeBadge);
    badges->addWidget(m_inactiveBadge);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Styles::font(kCountSize));
    badges->addWidget(m_count);
    badges->addStretch(1);
    info->addLayout(badges);
    // Cards sit on a scroll area's base background, whose foreground role would otherwise be Text.
    for (QLabel* label : { m_name, m_count, m_plainSample })
        label->setForegroundRole(QPalette::WindowText);
    // Sets the starting colours; changeEvent sets them again whenever the palette changes.
    drawColours();

    // A selection change only repaints, since just the fill and border depend on it; a preview
    // size change here re-fonts only the plain label.
    connect(&m_parts.browsing, &Browsing::selectedFamilyChanged, this, qOverload<>(&QWidget::update));
    connect(&m_parts.browsing, &Browsing::previewTextChanged, this, &AdobeFamilyCard::refreshSample);
    connect(&m_parts.browsing, &Browsing::previewSizeChanged, this, &AdobeFamilyCard::refreshPlainSample);
}

void AdobeFamilyCard::setFamily(const AdobeFontFamily& family)
{
    // The key is set first, so the refreshSample call below builds its request under the new
    // family's key.
    m_cardSample.setKey(Text::nfc(family.name));
    m_family = family;
    // Empty when the family has no active font or no library family with faces; this picks which
    // sample is visible.
    m_library = AdobeFamilyRow::libraryFamily(m_parts.adobe, family);
    m_name->setText(family.name);
    m_count->setText(tr("%n polices", nullptr, static_cast<int>(family.entries.size())));
    const bool active = family.activeCount() > 0;
    m_activeBadge->setVisible(active);
    m_inactiveBadge->setVisible(!active);
    m_sample->setVisible(m_library.has_value());
    m_plainSample->setVisible(!m_library);
    // Both samples are refreshed; refreshSample itself returns early without a library family or
    // while the card is 26 pixels wide or less.
    refreshPlainSample();
    refreshSample();
    update();
}

void AdobeFamilyCard::clearFamily()
{
    // Everything is dropped so a recycled card can neither show nor select the previous family;
    // resetting the click discards a press still in progress.
    m_family.reset();
    m_library.reset();
    m_cardSample.clear();
    m_click.reset();
    m_sample->clearSample();
}

bool AdobeFamilyCard::isSelected() const
{
    return AdobeFamilyItem::isSelected(m_parts.browsing, m_library);
}

void AdobeFamilyCard::select()
{
    AdobeFamilyItem::select(m_parts.browsing, m_library);
}

std::unique_ptr<QMenu> AdobeFamilyCard::makeContextMenu(QWidget* parent)
{
    return AdobeFamilyItem::makeMenu(m_parts, m_family, m_library, parent);
}

std::optional<FaceRenderer::Request> AdobeFamilyCard::sampleRequest() const
{
    // Without a family or a library family there is nothing to render, as after clearFamily.
    if (!m_family || !m_library)
        return std::nullopt;
    const double previewSize = m_parts.browsing.previewSize();
    const double fontSize = sampleFontSize(previewSize);
    const double area = sampleAreaHeight(previewSize);
    const QString text = sampleText(m_parts.browsing.previewText(), m_family->name);
    // The sample's line width is the card's width less 13 pixels of padding on each side; the area
    // height excludes the vertical padding.
    return CardSample::request(m_library->representative(), text, fontSize, width() - 2 * kSamplePaddingH, area, *this);
}

void AdobeFamilyCard::refreshSample()
{
    // A card 26 pixels wide or less leaves the sample no width; resizeEvent asks again once the
    // card is wider.
    if (!m_library || width() <= 2 * kSamplePaddingH)
        return;
    m_cardSample.refresh([this] { return sampleRequest(); });
}

void AdobeFamilyCard::refreshPlainSample()
{
    if (!m_family)
        return;
    m_plainSample->setFont(Styles::font(sampleFontSize(m_parts.browsing.previewSize()) * kPlainScale));
    m_plainSample->setText(m_family->name);
}

QRect AdobeFamilyCard::sampleArea() const
{
    // The area above the divider and the info strip: a 152-pixel card gives 152 − 1 − 51 = 100.
    // The floor of 0 covers cards shorter than 52 pixels.
    return { 0, 0, width(), std::max(0, height() - 1 - infoHeight()) };
}

void AdobeFamilyCard::layoutParts()
{
    m_info->setGeometry(0, height() - infoHeight(), width(), infoHeight());
    // Inset by the paddings: a 100-pixel area leaves 76, the height sampleAreaHeight gave for it.
    const QRect inner = sampleArea().adjusted(kSamplePaddingH, kSamplePaddingV, -kSamplePaddingH, -kSamplePaddingV);
    m_sample->setGeometry(inner);
    // Both samples share the same geometry; setFamily keeps just one visible.
    m_plainSample->setGeometry(inner);
}

void AdobeFamilyCard::paintEvent(QPaintEvent*)
{
    const QColor text = palette().color(QPalette::WindowText);
    const QColor accent = Styles::accent(palette());
    const bool selected = isSelected();
    const QColor fill
        = selected ? Styles::withAlpha(accent, kAdobeSelectedFill) : Styles::withAlpha(text, kAdobeRestFill);
    const QColor border
        = selected ? Styles::withAlpha(accent, kAdobeSelectedBorder) : Styles::withAlpha(text, kAdobeRestBorder);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(rect());
    QPainterPath shape;
    shape.addRoundedRect(outer, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
    // Stroked inside the card's edge: the border takes no room outside it.
    QPainterPath edge;
    // Inset by half a pixel, with the radius reduced to match, so the 1-pixel stroke lies on whole
    // pixels just inside the filled shape and follows its curve.
    edge.addRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    QColor divider = Styles::separator(palette());
    divider.setAlphaF(divider.alphaF() * kAdobeDividerOpacity);
    // The divider is drawn without antialiasing to stay one crisp pixel: for a 152-pixel card it
    // sits at y = 100, just above the info strip at 101, and spans from x = 1 to inside the right
    // border.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(1, sampleArea().bottom() + 1, width() - 2, 1), divider);
}

void AdobeFamilyCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The parts are laid out first, then the sample is asked for again at the new width.
    layoutParts();
    refreshSample();
}

void AdobeFamilyCard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only when CardSample still reports a pending sample is it asked for again on showing.
    if (m_cardSample.pending())
        refreshSample();
}

void AdobeFamilyCard::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // After a palette change the label colours are set again and the sample is requested anew.
    if (event->type() == QEvent::PaletteChange) {
        drawColours();
        refreshSample();
    }
}

void AdobeFamilyCard::drawColours()
{
    Styles::setTextColour(m_count, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_plainSample, Styles::tertiaryLabel(palette()));
}

void AdobeFamilyCard::mousePressEvent(QMouseEvent* event)
{
    // ItemClick follows the press; only a release it accepts within the card selects.
    m_click.press(event, rect());
}

void AdobeFamilyCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_click.release(event, rect()))
        select();
}

void AdobeFamilyCard::contextMenuEvent(QContextMenuEvent* event)
{
    // The secondary click opens the menu shared with the Adobe rows.
    ItemClick::openMenu(event, makeContextMenu(this));
}

/*
 * Draws one Adobe family as an expandable list row. The main line holds a chevron, the name, the
 * font count, a state badge, a shadowing warning when one applies, a sample and one trailing
 * button; when open, one FaceRow per library face follows, then a plain line per inactive entry.
 * setFamily works out the library family and the shadowed entries from the Adobe state and
 * refreshes each part in turn, and clearFamily drops them when the list recycles the row.
 * heightFor and sizeHint compute the height from the same pieces refreshHeights fixes on the
 * widgets. A click on the row or on the sample's drag overlay selects the library family and
 * toggles the row open, reported through expandedChanged.
 */
#include "ui/adobe/AdobeFamilyRow.h"

#include "app/AdobeFontsState.h"
#include "app/Browsing.h"
#include "app/Notices.h"
#include "interaction/FontDragOverlay.h"
#include "platform/Text.h"
#include "platform/WebPages.h"
#include "ui/adobe/AdobeFamilyItem.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/Badge.h"
#include "ui/widgets/HoverHelp.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A sample line is 1.3 times the sample's size, rounded up: a 16-pixel sample takes ceil(20.8) =
// 21 pixels.
constexpr double kAdobeLineFactor = 1.3;
constexpr int kAdobeChevronSize = 9;
constexpr int kWarningSymbolSize = 10;
constexpr int kButtonSymbolSize = 12;
constexpr qreal kButtonTextSize = 11;

int sampleHeight(bool library, double previewSize)
{
    // A library family's sample follows the preview size; the plain name keeps kPlainSampleSize. A
    // preview size of 10 gives max(8, 12) = 12, so ceil(15.6) = 16 pixels.
    const double size = library ? AdobeFamilyRow::sampleSize(previewSize) : AdobeFamilyRow::kPlainSampleSize;
    return static_cast<int>(std::ceil(size * kAdobeLineFactor));
}

int mainHeight(bool library, bool warning, double previewSize)
{
    // The column stacks the title, the sample and, with a warning, another spacing and the warning
    // line; the row is at least as tall as a button, plus the padding above and below.
    int column = AdobeFamilyRow::kTitleHeight + AdobeFamilyRow::kColumnSpacing + sampleHeight(library, previewSize);
    if (warning)
        column += AdobeFamilyRow::kColumnSpacing + AdobeFamilyRow::kWarningHeight;
    return 2 * AdobeFamilyRow::kPaddingV + std::max(column, AdobeFamilyRow::kButtonHeight);
}

int inactiveRowHeight()
{
    return 2 * AdobeFamilyRow::kInactivePaddingV + AdobeFamilyRow::kInactiveLineHeight;
}

// Builds the row's plain-text labels with the given font and the WindowText role.
QLabel* plainLabel(const char* name, qreal size, QWidget* parent, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(Styles::font(size, weight));
    // Rows sit on a scroll area's base background, whose foreground role would otherwise be Text.
    label->setForegroundRole(QPalette::WindowText);
    return label;
}

} // namespace

// The disclosure mark: pointing right when closed, down when open. Not a control of its own: a click on
// it is a click on the row.
class AdobeFamilyRow::Chevron final : public QWidget {
public:
    explicit Chevron(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("chevron"));
        setProperty(Symbols::kProperty, QStringLiteral("chevron.right"));
        // Mouse events pass through to the row, which does the clicking.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedWidth(kChevronWidth);
    }

    void setOpen(bool open)
    {
        // An unchanged state skips the repaint.
        if (open == m_open)
            return;
        m_open = open;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QPixmap chevron = Symbols::pixmap(
            QStringLiteral("chevron.right"), kAdobeChevronSize, Styles::tertiaryLabel(palette()), devicePixelRatioF());
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // One right-pointing pixmap, drawn centred on the widget's middle; when open the painter
        // turns it 90 degrees so it points down.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_open ? 90 : 0);
        painter.drawPixmap(QPointF(-kAdobeChevronSize / 2.0, -kAdobeChevronSize / 2.0), chevron);
    }

private:
    bool m_open = false;
};

QString AdobeFamilyRow::styleCountLabel(const AdobeFontFamily& family)
{
    const qsizetype total = family.entries.size();
    const qsizetype active = family.activeCount();
    // Three forms: no active font counts every entry; all active counts the active ones; otherwise
    // 3 of 5 active gives the third form with %n = 3 and %1 = 5.
    if (active < 1)
        return tr("%n polices", nullptr, static_cast<int>(total));
    if (active >= total)
        return tr("%n polices actives", nullptr, static_cast<int>(active));
    return tr("%n polices actives sur %1", nullptr, static_cast<int>(active)).arg(QString::number(total));
}

QList<AdobeFontEntry> AdobeFamilyRow::inactiveEntries(const AdobeFontFamily& family)
{
    QList<AdobeFontEntry> inactive;
    for (const AdobeFontEntry& entry : family.entries) {
        // Only entries that are not active on the Mac are kept.
        if (!entry.isActiveOnMac)
            inactive.append(entry);
    }
    // By the raw name: an empty one sorts first although it shows as "Regular".
    std::stable_sort(inactive.begin(), inactive.end(), [](const AdobeFontEntry& a, const AdobeFontEntry& b) {
        return Text::localizedCompare(a.variationName, b.variationName) < 0;
    });
    return inactive;
}

QString AdobeFamilyRow::shadowHelp(const QStringList& fileNames)
{
    const QString sentence
        = tr("Même nom PostScript qu'une autre copie installée : le système utilise cette copie, pas la version "
             "Adobe.");
    // Without file names only the sentence is given.
    if (fileNames.isEmpty())
        return sentence;
    // At most kShadowHelpNames names are joined by commas, with an ellipsis added when there are
    // more.
    QString names = fileNames.mid(0, kShadowHelpNames).join(QStringLiteral(", "));
    if (fileNames.size() > kShadowHelpNames)
        names += QChar(0x2026);
    return sentence + QLatin1Char(' ') + tr("Fichiers : %1").arg(names);
}

QString AdobeFamilyRow::sampleText(const QString& previewText, const QString& familyName)
{
    // Unlike the card, no spaces are trimmed: a text of only spaces is rendered as it is, and only
    // an empty text falls back to the name.
    return previewText.isEmpty() ? familyName : previewText;
}

double AdobeFamilyRow::sampleSize(double previewSize)
{
    // 0.8 of the preview size, never under 12: 20 gives 16, 10 gives 8, raised to 12.
    return std::max(previewSize * 0.8, 12.0);
}

std::optional<FontFamily> AdobeFamilyRow::libraryFamily(const AdobeFontsState& adobe, const AdobeFontFamily& family)
{
    // A family without an active entry never maps to a library family.
    if (family.activeCount() <= 0)
        return std::nullopt;
    std::optional<FontFamily> library = adobe.glyphoraFamily(family);
    // A family always has a face, but a representative is only asked of one that has.
    if (library && library->faces.isEmpty())
        return std::nullopt;
    return library;
}

int AdobeFamilyRow::heightFor(const AdobeFontFamily& family, const std::optional<FontFamily>& library, bool warning,
    bool expanded, double previewSize)
{
    // Closed, only the main line counts. Open, each library face adds a FaceRow height and each
    // entry not active adds an inactive line, plus kExpandedBottom, which is added even when there
    // are no rows.
    int height = mainHeight(library.has_value(), warning, previewSize);
    if (expanded) {
        if (library)
            height += static_cast<int>(library->faces.size()) * FaceRow::heightFor(previewSize);
        const qsizetype inactive = family.entries.size() - family.activeCount();
        height += static_cast<int>(inactive) * inactiveRowHeight() + kExpandedBottom;
    }
    return height;
}

AdobeFamilyRow::AdobeFamilyRow(const AdobeParts& parts, SampleRenderQueue& queue, QWidget* parent)
    : QWidget(parent)
    , m_parts(parts)
    , m_queue(queue)
{
    setObjectName(QStringLiteral("adobeFamilyRow"));
    // The height is fixed: it comes from sizeHint and the fixed heights refreshHeights sets.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("mainRow"));
    auto* mainLayout = new QHBoxLayout(m_main);
    mainLayout->setContentsMargins(kPaddingH, kPaddingV, kPaddingH, kPaddingV);
    mainLayout->setSpacing(kSpacing);

    m_column = new QWidget(m_main);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kColumnSpacing);

    auto* title = new QWidget(m_column);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(kTitleHeight);
    auto* titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(kTitleSpacing);
    m_chevron = new Chevron(title);
    titleLayout->addWidget(m_chevron);
    m_name = plainLabel("name", kNameSize, title, QFont::Medium);
    // A long name gives way to the count and the badge rather than widening the row.
    m_name->setMinimumWidth(1);
    titleLayout->addWidget(m_name);
    m_count = plainLabel("count", kCountSize, title);
    titleLayout->addWidget(m_count);
    m_activeBadge
        = new Badge({ "AdobeFamilyRow", QT_TRANSLATE_NOOP("AdobeFamilyRow", "Active") }, Styles::green(), title);
    m_activeBadge->setObjectName(QStringLiteral("activeBadge"));
    titleLayout->addWidget(m_activeBadge);
    m_inactiveBadge
        = new Badge({ "AdobeFamilyRow", QT_TRANSLATE_NOOP("AdobeFamilyRow", "Non active") }, Styles::gray(), title);
    m_inactiveBadge->setObjectName(QStringLiteral("inactiveBadge"));
    titleLayout->addWidget(m_inactiveBadge);
    titleLayout->addStretch(1);
    column->addWidget(title);

    m_warning = new QWidget(m_column);
    m_warning->setObjectName(QStringLiteral("shadowWarning"));
    // Hidden until refreshWarning finds shadowed entries.
    m_warning->setFixedHeight(kWarningHeight);
    auto* warningLayout = new QHBoxLayout(m_warning);
    warningLayout->setContentsMargins(0, 0, 0, 0);
    warningLayout->setSpacing(4);
    m_warningIcon = new QLabel(m_warning);
    warningLayout->addWidget(m_warningIcon);
    m_warningText = plainLabel("text", kCaption2, m_warning);
    warningLayout->addWidget(m_warningText);
    warningLayout->addStretch(1);
    m_warning->hide();
    column->addWidget(m_warning);

    m_sample = new QueuedSampleLabel(queue, m_column);
    m_sample->setObjectName(QStringLiteral("sample"));
    column->addWidget(m_sample);
    // Over the library family's sample: a click is a click on the row, a drag carries the representative
    // face (onto a host application's window, to apply it there).
    m_dragOverlay = new FontDragOverlay(parts.hostBridge, queue.renderer(), m_sample);
    m_dragOverlay->setOnClick([this] { activate(); });
    // The result of applying the face in a host application goes to the notices.
    m_dragOverlay->setOnApplied(
        [this](const HostBridgeApplyResult& result) { m_parts.notices.setApplyFeedback(result); });
    m_plainSample = plainLabel("plainSample", kPlainSampleSize, m_column);
    // A long name may shrink rather than widen the row.
    m_plainSample->setMinimumWidth(1);
    m_plainSample->hide();
    column->addWidget(m_plainSample);
    column->addStretch(1);
    mainLayout->addWidget(m_column, 1);

    // refreshTrailing shows at most one of the two buttons: the reveal button with a library
    // family, the Adobe button without one.
    m_revealButton = new QPushButton(tr("Voir dans Glyphora"), m_main);
    m_revealButton->setObjectName(QStringLiteral("revealButton"));
    m_adobeButton = new QPushButton(tr("Activer sur Adobe Fonts"), m_main);
    m_adobeButton->setObjectName(QStringLiteral("adobeButton"));
    HoverHelp::attach(m_adobeButton,
        { "AdobeFamilyRow", QT_TRANSLATE_NOOP("AdobeFamilyRow", "Activer sur Adobe Fonts") },
        { "AdobeFamilyRow",
            QT_TRANSLATE_NOOP("AdobeFamilyRow",
                "Ouvre la page de la famille sur Adobe Fonts. Une police que vous y ajoutez apparaît ici quand le "
                "dossier de Creative Cloud est copié à nouveau.") });
    for (QPushButton* button : { m_revealButton, m_adobeButton }) {
        button->setFont(Styles::font(kButtonTextSize));
        button->setFixedHeight(kButtonHeight);
        // Without focus, a click on a button leaves keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        mainLayout->addWidget(button, 0, Qt::AlignVCenter);
    }
    connect(m_revealButton, &QPushButton::clicked, this, [this] {
        // A copy is passed, as in AdobeFamilyItem::select, since revealing tells the views, which
        // may rebind this row and reset m_library.
        if (m_library)
            m_parts.browsing.reveal(FontFamily(*m_library));
    });
    connect(m_adobeButton, &QPushButton::clicked, this, &AdobeFamilyRow::openFamilyPage);
    layout->addWidget(m_main);

    m_expandedPart = new QWidget(this);
    m_expandedPart->setObjectName(QStringLiteral("expanded"));
    m_expandedLayout = new QVBoxLayout(m_expandedPart);
    // The bottom margin here is the kExpandedBottom that heightFor adds to an open row.
    m_expandedLayout->setContentsMargins(kExpandedLeading, 0, kExpandedTrailing, kExpandedBottom);
    m_expandedLayout->setSpacing(0);
    m_expandedPart->hide();
    layout->addWidget(m_expandedPart);
    // The stretch keeps the main line at the top when the row is given more height than its parts
    // take.
    layout->addStretch(1);

    connect(&m_parts.browsing, &Browsing::selectedFamilyChanged, this, qOverload<>(&QWidget::update));
    connect(&m_parts.browsing, &Browsing::previewTextChanged, this, &AdobeFamilyRow::refreshSample);
    // The preview size sets both the fixed heights and the sample's pixel size.
    connect(&m_parts.browsing, &Browsing::previewSizeChanged, this, [this] {
        refreshHeights();
        refreshSample();
    });
    drawColours();
    // Heights are set before any family is bound, so an empty row already has the height sizeHint
    // gives it.
    refreshHeights();
}

AdobeFamilyRow::~AdobeFamilyRow() = default;

void AdobeFamilyRow::setFamily(const AdobeFontFamily& family)
{
    // Rebinding the same family, by canonical name, keeps it open; a different family starts
    // closed.
    const bool sameFamily = m_family && Text::canonicallyEqual(m_family->name, family.name);
    m_family = family;
    m_library = libraryFamily(m_parts.adobe, family);
    m_shadowed = m_parts.adobe.adobeShadowedEntries(family);
    if (!sameFamily)
        m_expanded = false;
    // Each refresh reads the state just set; refreshHeights comes after the parts so that
    // updateGeometry reflects the whole new family.
    refreshTitle();
    refreshWarning();
    refreshSample();
    refreshTrailing();
    refreshExpanded();
    refreshHeights();
    update();
}

void AdobeFamilyRow::clearFamily()
{
    m_family.reset();
    m_library.reset();
    m_shadowed.clear();
    m_expanded = false;
    m_click.reset();
    m_sample->clearContent();
    m_dragOverlay->setRecord(std::nullopt);
    // With no family, refreshExpanded clears the face rows and hides the open part, so a recycled
    // row shows no stale faces.
    refreshExpanded();
}

void AdobeFamilyRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refreshTitle();
    refreshExpanded();
    refreshHeights();
}

bool AdobeFamilyRow::isSelected() const
{
    return AdobeFamilyItem::isSelected(m_parts.browsing, m_library);
}

void AdobeFamilyRow::activate()
{
    if (!m_family)
        return;
    // The name is saved first: selecting tells every view, which may rebind this row to another
    // family or clear it, and the check below then stops the toggle from opening the wrong family.
    const QString name = m_family->name;
    AdobeFamilyItem::select(m_parts.browsing, m_library);
    if (!m_family || !Text::canonicallyEqual(m_family->name, name))
        return;
    setExpanded(!m_expanded);
    // The saved name is reported with the new open state.
    emit expandedChanged(name, m_expanded);
}

std::unique_ptr<QMenu> AdobeFamilyRow::makeContextMenu(QWidget* parent)
{
    std::unique_ptr<QMenu> menu = AdobeFamilyItem::makeMenu(m_parts, m_family, m_library, parent);
    if (!m_family)
        return menu;
    // Offered only when some entries are shadowed by another copy.
    if (!m_shadowed.isEmpty()) {
        menu->addAction(tr("Voir les doublons"), menu.get(),
            [browsing = &m_parts.browsing] { browsing->setSidebarSelection(SidebarSelection::duplicates()); });
    }
    return menu;
}

QStringList AdobeFamilyRow::sampleKeys() const
{
    QStringList keys;
    if (!m_family)
        return keys;
    // The family's own key counts only when a library sample is shown; each face row then adds its
    // key, and rows left without a face add nothing.
    if (m_library)
        keys.append(Text::nfc(m_family->name));
    for (const FaceRow* row : m_faceRows) {
        if (row->face())
            keys.append(FaceRow::sampleKey(*row->face()));
    }
    return keys;
}

QSize AdobeFamilyRow::sizeHint() const
{
    // Without a family the height is that of a bare main line with the plain sample and no
    // warning; the width asks only for the paddings.
    const int height = m_family
        ? heightFor(*m_family, m_library, !m_shadowed.isEmpty(), m_expanded, m_parts.browsing.previewSize())
        : mainHeight(false, false, m_parts.browsing.previewSize());
    return { 2 * kPaddingH, height };
}

void AdobeFamilyRow::refreshTitle()
{
    // The chevron is set even without a family, so clearing or collapsing always leaves it closed.
    m_chevron->setOpen(m_expanded);
    if (!m_family)
        return;
    m_name->setText(m_family->name);
    m_count->setText(styleCountLabel(*m_family));
    const bool active = m_family->activeCount() > 0;
    m_activeBadge->setVisible(active);
    m_inactiveBadge->setVisible(!active);
}

void AdobeFamilyRow::refreshWarning()
{
    m_warning->setVisible(!m_shadowed.isEmpty());
    if (m_shadowed.isEmpty())
        return;
    // The count of shadowed entries picks the plural form.
    m_warningText->setText(tr("%n remplacées par une copie locale", nullptr, static_cast<int>(m_shadowed.size())));
    // The hover help lists the files whose copies are used in place of the Adobe fonts.
    HoverHelp::attachVerbatim(m_warning, tr("Copie locale"),
        shadowHelp(m_parts.adobe.adobeShadowingFiles(QList<AdobeFontEntry>(m_shadowed))));
}

void AdobeFamilyRow::refreshSample()
{
    if (!m_family)
        return;
    // Without a library family there is no face to render or drag: the queued sample and the
    // overlay are emptied and the name shows in the interface font.
    if (!m_library) {
        m_sample->clearContent();
        m_dragOverlay->setRecord(std::nullopt);
        m_sample->hide();
        m_plainSample->setText(m_family->name);
        m_plainSample->show();
        return;
    }
    const FontRecord representative = m_library->representative();
    // The drag carries the preview text as the user wrote it, even empty.
    m_dragOverlay->setRecord(representative);
    m_dragOverlay->setPreviewText(m_parts.browsing.previewText());
    QueuedSampleLabel::Content content;
    // The same key sampleKeys gives first for this family.
    content.key = Text::nfc(m_family->name);
    content.face = QueuedSampleLabel::locate(representative);
    content.postScriptName = representative.postScriptName;
    content.text = sampleText(m_parts.browsing.previewText(), m_family->name);
    content.pixelSize = sampleSize(m_parts.browsing.previewSize());
    m_plainSample->hide();
    m_sample->show();
    m_sample->setContent(content);
}

void AdobeFamilyRow::refreshTrailing()
{
    const std::optional<QUrl> url = m_family ? m_family->familyURL() : std::nullopt;
    m_revealButton->setVisible(m_library.has_value());
    // Only a web page: an address of another kind would open a file or a program.
    m_adobeButton->setVisible(!m_library && url && WebPages::canOpen(*url));
}

void AdobeFamilyRow::refreshExpanded()
{
    // A closed row clears its face rows but keeps them for reuse, and hides the open part.
    const bool open = m_family && m_expanded;
    if (!open) {
        for (FaceRow* row : std::as_const(m_faceRows))
            row->clearFace();
        m_expandedPart->hide();
        return;
    }

    const QList<FontRecord> faces = m_library ? m_library->sortedFaces() : QList<FontRecord> {};
    // The face rows grow or shrink to the number of faces, new ones inserted after the existing
    // face rows and before the inactive lines: 2 rows and 4 faces add rows at 2 and 3; 4 rows and
    // 1 face delete the last 3.
    while (m_faceRows.size() < faces.size()) {
        auto* row = new FaceRow(m_parts.browsing, m_queue, m_expandedPart);
        m_expandedLayout->insertWidget(static_cast<int>(m_faceRows.size()), row);
        m_faceRows.append(row);
    }
    while (m_faceRows.size() > faces.size())
        delete m_faceRows.takeLast();
    for (qsizetype i = 0; i < faces.size(); ++i)
        m_faceRows[i]->setFace(faces[i]);

    // Inactive lines are not reused; they are built anew on each refresh.
    for (QWidget* row : std::as_const(m_inactiveRows))
        delete row;
    m_inactiveRows.clear();
    // The colour is taken when the lines are built, which is why a palette change rebuilds an open
    // row.
    const QColor faint = Styles::secondaryLabel(palette());
    for (const AdobeFontEntry& entry : inactiveEntries(*m_family)) {
        auto* row = new QWidget(m_expandedPart);
        row->setObjectName(QStringLiteral("inactiveEntry"));
        // An empty variation name shows as "Regular", though the sort placed it by its empty raw
        // name.
        const QString shown = entry.variationName.isEmpty() ? QStringLiteral("Regular") : entry.variationName;
        row->setProperty("entryId", entry.id);
        row->setProperty("variation", shown);
        row->setFixedHeight(inactiveRowHeight());
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(kInactivePaddingH, kInactivePaddingV, kInactivePaddingH, kInactivePaddingV);
        line->setSpacing(kInactiveSpacing);
        QLabel* variation = plainLabel("variation", kVariationSize, row);
        variation->setFixedWidth(kVariationWidth);
        // The name is elided to fit the fixed variation column.
        variation->setText(variation->fontMetrics().elidedText(shown, Qt::ElideRight, kVariationWidth));
        Styles::setTextColour(variation, faint);
        line->addWidget(variation);
        QLabel* note = plainLabel("note", kCaption2, row);
        note->setText(tr("Non active dans Creative Cloud"));
        Styles::setTextColour(note, faint);
        line->addWidget(note);
        line->addStretch(1);
        m_expandedLayout->addWidget(row);
        m_inactiveRows.append(row);
    }
    m_expandedPart->show();
}

void AdobeFamilyRow::refreshHeights()
{
    const double previewSize = m_parts.browsing.previewSize();
    const bool library = m_library.has_value();
    m_main->setFixedHeight(mainHeight(library, !m_shadowed.isEmpty(), previewSize));
    // Both samples get their heights, the rendered one always at the library size, since each is
    // only shown in its own case.
    m_sample->setFixedHeight(sampleHeight(true, previewSize));
    m_plainSample->setFixedHeight(sampleHeight(false, previewSize));
    // Lets the list pick up the new sizeHint.
    updateGeometry();
}

void AdobeFamilyRow::drawColours()
{
    Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_count, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_plainSample, Styles::tertiaryLabel(palette()));
    Styles::setTextColour(m_warningText, Styles::readable(Styles::orange(), palette()));
    Symbols::setSymbol(m_warningIcon, QStringLiteral("exclamationmark.triangle"), kWarningSymbolSize, Styles::orange());
    Symbols::setSymbol(
        m_adobeButton, QStringLiteral("arrow.up.right.square"), kButtonSymbolSize, Styles::primaryLabel(palette()));
}

void AdobeFamilyRow::openFamilyPage() const
{
    if (!m_family)
        return;
    if (const std::optional<QUrl> url = m_family->familyURL())
        m_parts.openWebPage(*url);
}

void AdobeFamilyRow::paintEvent(QPaintEvent*)
{
    // Only a selected row paints a background of its own.
    if (!isSelected())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Styles::withOpacity(Styles::accent(palette()), kSelectedOpacity));
}

void AdobeFamilyRow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        drawColours();
        // Only an open row is rebuilt, to bring its inactive lines to the new colours.
        if (m_expanded)
            refreshExpanded();
    }
}

void AdobeFamilyRow::mousePressEvent(QMouseEvent* event)
{
    m_click.press(event, rect());
}

void AdobeFamilyRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release the click tracker accepts acts as a click on the row: select, then open or close.
    if (m_click.release(event, rect()))
        activate();
}

void AdobeFamilyRow::contextMenuEvent(QContextMenuEvent* event)
{
    ItemClick::openMenu(event, makeContextMenu(this));
}

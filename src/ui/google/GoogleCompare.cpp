/*
 * Builds the comparison pane: a header label and one Block per chosen family, stacked in a scroll
 * area with a stretch after them. Each input change (the sample text or size, the comparison list,
 * the installed set, a newly arrived preview font, or a new family list given to setFamilies) runs
 * refresh. refresh computes the shown families with chosen, reuses the Block already bound to a
 * family's composed name, creates the missing ones, deletes the leftovers and reinserts the blocks
 * in order. All blocks share one SampleRenderQueue, and refresh tells it which keys are on screen;
 * each Block asks the preview store for its family's font when it is shown.
 */
#include "ui/google/GoogleCompare.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSample.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/google/GooglePreviewLabel.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Font sizes passed to Styles::font for the name, the category and the install button's text; the
// install button's height is fixed at kButtonHeight.
constexpr qreal kNameSize = 11;
constexpr qreal kCategorySize = 9.5;
constexpr qreal kCompareButtonTextSize = 10;
constexpr int kButtonHeight = 18;
// Factor applied to the separator colour's alpha for a block's bottom divider: a separator alpha
// of 0.5 becomes 0.2.
constexpr double kCompareDividerOpacity = 0.4;

// Sets a widget's text colour; the header and each block's name and category call it again on
// every palette change, so they follow the theme.
void paint(QWidget* widget, const QColor& colour)
{
    Styles::setTextColour(widget, colour);
}

} // namespace

// One family: its name, category and install button over its sample, a faint divider under it.
class GoogleCompare::Block final : public QWidget {
public:
    // Built without content: the name, category and sample are filled only by setFamily, which
    // refresh calls right after creating the block. The family is also stored so the install
    // button and showEvent can use it.
    Block(GoogleFontsState& google, Browsing& browsing, SampleRenderQueue& queue, const GoogleFontFamily& family,
        QWidget* parent)
        : QWidget(parent)
        , m_google(google)
        , m_browsing(browsing)
        , m_family(family)
    {
        setObjectName(QStringLiteral("compareBlock"));
        // refresh reads this property to find the block bound to a family, and callers of blocks()
        // can read it to see which family a block shows.
        setProperty("family", family.family);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        auto* layout = new QVBoxLayout(this);
        // The extra pixel at the bottom leaves the row that paintEvent fills with the divider
        // clear of the sample.
        layout->setContentsMargins(kBlockPaddingH, kBlockPaddingV, kBlockPaddingH, kBlockPaddingV + 1);
        layout->setSpacing(kBlockSpacing);

        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        m_name = new QLabel(this);
        m_name->setObjectName(QStringLiteral("name"));
        m_name->setTextFormat(Qt::PlainText);
        m_name->setFont(Styles::font(kNameSize, QFont::Medium));
        m_category = new QLabel(this);
        m_category->setObjectName(QStringLiteral("category"));
        m_category->setTextFormat(Qt::PlainText);
        m_category->setFont(Styles::font(kCategorySize));
        m_install = new QToolButton(this);
        m_install->setText(GoogleCompare::tr("Installer"));
        m_install->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_install->setObjectName(QStringLiteral("installButton"));
        m_install->setFont(Styles::font(kCompareButtonTextSize));
        m_install->setFixedHeight(kButtonHeight);
        header->addWidget(m_name, 0, Qt::AlignVCenter);
        header->addWidget(m_category, 0, Qt::AlignVCenter);
        header->addStretch(1);
        header->addWidget(m_install, 0, Qt::AlignVCenter);
        layout->addLayout(header);

        m_sample = new GooglePreviewLabel(queue, this);
        m_sample->setObjectName(QStringLiteral("sample"));
        m_sample->setFollowsSampleHeight(true);
        m_sample->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(m_sample);

        // The family is read when the button is clicked, so after a later setFamily the button
        // installs the new family.
        connect(m_install, &QToolButton::clicked, this, [this] { m_google.installGoogleFamily(m_family); });
        drawColours();
    }

    // Called on creation and on every refresh. The key is the family name in composed (NFC) form,
    // the same form used to look up the installed set and the preview store.
    void setFamily(const GoogleFontFamily& family)
    {
        m_family = family;
        const QString key = Text::nfc(family.family);
        m_name->setText(family.shownName());
        m_category->setText(family.categoryLabel());
        // Hidden once the installed set holds the key; googleInstalledFamiliesChanged runs
        // refresh, so the button follows later changes to that set.
        m_install->setVisible(!m_google.googleInstalledFamilies().contains(key));
        GooglePreviewLabel::Content content;
        content.key = key;
        // Until the store has a descriptor, the sample gets a default MemoryFont; the store's
        // descriptorAdded signal runs refresh, which then sets the real font.
        content.font = m_google.googlePreviews().descriptor(key).value_or(MemoryFont {});
        content.text = GoogleSample::text(m_browsing.previewText(), family);
        // The preview size floored at 16 by sampleSize: a user size of 12 gives 16, and 24 stays
        // 24.
        content.pixelSize = sampleSize(m_browsing.previewSize());
        content.maxLines = kSampleLines;
        m_sample->setContent(content);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Only a program-requested show asks the store for the font (refresh calls show on every
        // block); spontaneous shows from the window system do not ask again.
        if (!event->spontaneous())
            m_google.googlePreviews().request(m_family);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor divider = Styles::separator(palette());
        // A one-pixel line along the block's bottom edge, in the separator colour with its opacity
        // scaled down.
        divider.setAlphaF(divider.alphaF() * kCompareDividerOpacity);
        painter.fillRect(QRect(0, height() - 1, width(), 1), divider);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            drawColours();
    }

private:
    void drawColours()
    {
        if (!m_name)
            return; // a palette change while the block is being built
        paint(m_name, Styles::secondaryLabel(palette()));
        paint(m_category, Styles::secondaryLabel(palette()));
    }

    GoogleFontsState& m_google;
    Browsing& m_browsing;
    GoogleFontFamily m_family;
    QLabel* m_name = nullptr;
    QLabel* m_category = nullptr;
    QToolButton* m_install = nullptr;
    GooglePreviewLabel* m_sample = nullptr;
};

// Each compared name is looked up in the families with a canonical comparison. Example: compared
// ["Lora", "Inter"] with only Inter among the families gives [Inter]. With no compared name found,
// seven families give the first four and three families give all three.
QList<GoogleFontFamily> GoogleCompare::chosen(const QStringList& compared, const QList<GoogleFontFamily>& families)
{
    QList<GoogleFontFamily> result;
    for (const QString& name : compared) {
        const auto it = std::find_if(families.cbegin(), families.cend(),
            [&](const GoogleFontFamily& family) { return Text::canonicallyEqual(family.family, name); });
        if (it != families.cend())
            result.append(*it);
    }
    if (!result.isEmpty())
        return result;
    // Fewer than five gives the whole list, which may be empty; otherwise the first four.
    return families.size() < 5 ? families : families.mid(0, 4);
}

double GoogleCompare::sampleSize(double previewSize)
{
    return std::max(16.0, previewSize);
}

QString GoogleCompare::headerText(qsizetype comparedCount)
{
    // The count goes through tr's plural form (%n) and is cast to int for tr. With nothing
    // compared, the header explains the default choice instead.
    if (comparedCount > 0)
        return tr("%n familles comparées. Clic droit : « Comparer » pour en retirer une.", nullptr,
            static_cast<int>(comparedCount));
    return tr("Les quatre premières familles de la liste. Clic droit sur une famille : « Comparer » pour choisir "
              "vous-même.");
}

// A single render queue serves the sample labels of every block.
GoogleCompare::GoogleCompare(GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_google(google)
    , m_browsing(browsing)
    , m_queue(new SampleRenderQueue(renderer, nullptr, this))
{
    setObjectName(QStringLiteral("GoogleCompare"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("compareBlocks"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the vertical bar always shown, the content width does not change when the blocks start
    // or stop overflowing.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* content = new QWidget(scroll);
    m_blocksLayout = new QVBoxLayout(content);
    m_blocksLayout->setContentsMargins(0, kStackPadding, 0, kStackPadding);
    m_blocksLayout->setSpacing(0);
    // The header is the layout's first item and a stretch is its last; refresh inserts the blocks
    // between them, starting at index 1.
    m_header = new QLabel(content);
    m_header->setObjectName(QStringLiteral("header"));
    m_header->setTextFormat(Qt::PlainText);
    m_header->setWordWrap(true);
    m_header->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    m_header->setContentsMargins(kHeaderPaddingH, 0, kHeaderPaddingH, kHeaderPaddingBottom);
    paint(m_header, Styles::secondaryLabel(palette()));
    m_blocksLayout->addWidget(m_header);
    m_blocksLayout->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Each of these signals reruns the whole refresh; because blocks are reused, a text or size
    // change only rebinds them.
    for (auto changed : { &Browsing::previewTextChanged, &Browsing::previewSizeChanged })
        connect(&m_browsing, changed, this, &GoogleCompare::refresh);
    for (auto changed : { &GoogleFontsState::googleCompareChanged, &GoogleFontsState::googleInstalledFamiliesChanged })
        connect(&m_google, changed, this, &GoogleCompare::refresh);
    // A preview font arriving for any family reruns refresh, which rebinds every block so the one
    // whose font arrived picks it up.
    connect(&m_google.googlePreviews(), &GooglePreviewStore::descriptorAdded, this, &GoogleCompare::refresh);
    // m_families is still empty here, so chosen returns nothing and only the header is set; blocks
    // appear once setFamilies brings a list.
    refresh();
}

GoogleCompare::~GoogleCompare() = default;

void GoogleCompare::setFamilies(const QList<GoogleFontFamily>& families)
{
    // An equal list skips the refresh, so re-sending the same families does not rebind every
    // block.
    if (families == m_families)
        return;
    m_families = families;
    refresh();
}

void GoogleCompare::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // m_header is null only while construction has not yet created the header label.
    if (event->type() == QEvent::PaletteChange && m_header)
        paint(m_header, Styles::secondaryLabel(palette()));
}

QList<QWidget*> GoogleCompare::blocks() const
{
    QList<QWidget*> result;
    // Hands the blocks out as QWidget* so outside callers need not know the private Block type.
    for (Block* block : m_blocks)
        result.append(block);
    return result;
}

void GoogleCompare::refresh()
{
    // The header counts every compared name, including one that chosen skips because it is absent
    // from m_families.
    m_header->setText(headerText(m_google.googleCompare().size()));
    const QList<GoogleFontFamily> shown = chosen(m_google.googleCompare(), m_families);

    // Blocks are kept per family, so a family that stays keeps its sample while another leaves.
    QHash<QString, Block*> kept;
    // Indexes the current blocks by the composed form of their "family" property.
    for (Block* block : std::as_const(m_blocks))
        kept.insert(Text::nfc(block->property("family").toString()), block);
    QList<Block*> blocks;
    QStringList keys;
    for (const GoogleFontFamily& family : shown) {
        const QString key = Text::nfc(family.family);
        // take removes a reused block from kept, so whatever is left in kept afterwards belongs to
        // families no longer shown.
        Block* block = kept.take(key);
        if (!block)
            block = new Block(m_google, m_browsing, *m_queue, family, m_header->parentWidget());
        block->setFamily(family);
        blocks.append(block);
        keys.append(key);
    }
    // Leaving blocks are taken out of the layout and hidden at once. deleteLater defers their
    // deletion to the event loop, so a refresh reached from a block's own click does not destroy
    // that block while its slot is running.
    for (Block* gone : std::as_const(kept)) {
        m_blocksLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Removing every kept block and reinserting them in shown order makes the layout follow the
    // comparison order, even when only the order changed.
    for (Block* block : std::as_const(blocks))
        m_blocksLayout->removeWidget(block);
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        // Index i + 1 keeps the header at index 0, and the stretch ends up after the last block.
        m_blocksLayout->insertWidget(static_cast<int>(i) + 1, blocks[i]);
        blocks[i]->show();
    }
    m_blocks = blocks;
    // The queue is told which keys are now on screen: those of the shown blocks, in order.
    m_queue->setVisibleItems(keys);
}

/*
 * Stacks the comparison set as cards that share one render queue owned by the view. refresh runs
 * on each change of the set, the preview text, the preview size or the records: it reads the
 * records, shows the empty page below two faces, and otherwise reuses cards by PostScript name,
 * creates the missing ones, deletes the rest later and reorders the layout. Each card asks its two
 * labels for a large and a small sample under keys made from the face name, and refresh hands the
 * queue exactly those keys as visible.
 */
#include "ui/panes/CompareView.h"

#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/FaceRow.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal kFamilySize = 12;
constexpr int kRemoveSymbolSize = 14;

} // namespace

// One face of the comparison: family and style over the sample, large then small.
class CompareView::Card final : public QWidget {
public:
    Card(Browsing& browsing, SampleRenderQueue& queue, const QString& postScriptName, QWidget* parent)
        : QWidget(parent)
        , m_browsing(browsing)
    {
        setObjectName(QStringLiteral("compareCard"));
        // The face's name is kept as a property: refresh matches cards by it and the remove button
        // reads it back on click.
        setProperty("postScriptName", postScriptName);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
        layout->setSpacing(kCardSpacing);

        auto* header = new QHBoxLayout;
        header->setSpacing(0);
        auto* names = new QVBoxLayout;
        names->setSpacing(1);
        m_family = new QLabel(this);
        m_family->setObjectName(QStringLiteral("family"));
        m_family->setTextFormat(Qt::PlainText);
        m_family->setFont(Styles::font(kFamilySize, QFont::Medium));
        m_style = new QLabel(this);
        m_style->setObjectName(QStringLiteral("style"));
        m_style->setTextFormat(Qt::PlainText);
        m_style->setFont(Styles::font(Styles::kCaption));
        names->addWidget(m_family);
        names->addWidget(m_style);
        header->addLayout(names);
        header->addStretch(1);
        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("removeButton"));
        m_remove->setAutoRaise(true);
        m_remove->setFocusPolicy(Qt::NoFocus);
        header->addWidget(m_remove, 0, Qt::AlignVCenter);
        layout->addLayout(header);

        m_large = new QueuedSampleLabel(queue, this);
        m_large->setObjectName(QStringLiteral("largeSample"));
        // Both labels follow their sample's height, so with the Minimum vertical policy the card's
        // height comes from its samples.
        m_large->setFollowsSampleHeight(true);
        m_small = new QueuedSampleLabel(queue, this);
        m_small->setObjectName(QStringLiteral("smallSample"));
        m_small->setFollowsSampleHeight(true);
        layout->addWidget(m_large);
        layout->addWidget(m_small);

        // The click only toggles the set; removing the card is left to refresh, which deletes
        // cards only with deleteLater, not inside this handler.
        connect(m_remove, &QToolButton::clicked, this,
            [this] { m_browsing.toggleComparison(property("postScriptName").toString()); });
        drawColours();
    }

    void setRecord(const FontRecord& record)
    {
        m_family->setText(record.family);
        m_style->setText(FaceRow::styleText(record));
        const QString text = sampleText(m_browsing.previewText(), record);
        const FaceLocation face = QueuedSampleLabel::locate(record);

        QueuedSampleLabel::Content large;
        // The key is the PostScript name, a separator and a size tag, so the two samples of a face
        // never share a queue entry; refresh builds the same keys for the queue's visible list.
        large.key = record.postScriptName + QStringLiteral("\x1Flarge");
        large.face = face;
        large.postScriptName = record.postScriptName;
        large.text = text;
        large.pixelSize = m_browsing.previewSize();
        large.maxLines = kMaxSampleLines;
        m_large->setContent(large);

        // Copied from the large content so face, text and line limit match; only key, size and
        // tone differ.
        QueuedSampleLabel::Content small = large;
        small.key = record.postScriptName + QStringLiteral("\x1Fsmall");
        small.pixelSize = kSmallSampleSize;
        small.tone = QueuedSampleLabel::Tone::secondary;
        m_small->setContent(small);
    }

    void drawColours()
    {
        // Run from the constructor and on each palette change, so the style text and the remove
        // symbol follow the palette.
        Styles::setTextColour(m_style, Styles::secondaryLabel(palette()));
        Symbols::setSymbol(
            m_remove, QStringLiteral("xmark.circle.fill"), kRemoveSymbolSize, Styles::tertiaryLabel(palette()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Styles::primaryLabel(palette());
        // The primary text colour at 2.5% opacity, so the fill follows the palette.
        fill.setAlphaF(kCardOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
        painter.fillPath(shape, fill);
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            drawColours();
    }

private:
    Browsing& m_browsing;
    QLabel* m_family;
    QLabel* m_style;
    QToolButton* m_remove;
    QueuedSampleLabel* m_large;
    QueuedSampleLabel* m_small;
};

QList<FontRecord> CompareView::records(const Browsing& browsing, const LibraryState& library)
{
    QList<FontRecord> result;
    for (const QString& name : browsing.comparisonSet()) {
        // A name the library has no record for is skipped, which can bring the count under two and
        // so the empty state.
        if (std::optional<FontRecord> record = library.record(name))
            result.append(*record);
    }
    return result;
}

QString CompareView::sampleText(const QString& previewText, const FontRecord& face)
{
    return previewText.isEmpty() ? face.family : previewText;
}

CompareView::CompareView(Browsing& browsing, LibraryState& library, FaceRenderer& renderer, QWidget* parent)
    : QWidget(parent)
    , m_browsing(browsing)
    , m_library(library)
    , m_queue(new SampleRenderQueue(renderer, nullptr, this))
    , m_stack(new QStackedLayout(this))
    , m_empty(new ContentUnavailableView(QStringLiteral("rectangle.split.2x1"), tr("Comparaison vide"), this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget(m_scroll))
    , m_cardsLayout(new QVBoxLayout(m_content))
{
    setObjectName(QStringLiteral("compareView"));
    m_empty->setDescription(
        tr("Ajoutez au moins deux polices avec le bouton de comparaison qui apparaît au survol d'une ligne."));
    m_empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_scroll->setObjectName(QStringLiteral("compareCards"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The vertical bar is always shown, so the cards' width does not change when the content
    // starts or stops needing to scroll.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content->setObjectName(QStringLiteral("compareContent"));
    m_cardsLayout->setContentsMargins(
        kCardMarginH, kStackPadding + kCardMarginV, kCardMarginH, kStackPadding + kCardMarginV);
    m_cardsLayout->setSpacing(2 * kCardMarginV);
    // The stretch stays last: refresh inserts the cards before it, at indices from 0 up, which
    // keeps them at the top.
    m_cardsLayout->addStretch(1);
    m_scroll->setWidget(m_content);

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_scroll);

    connect(&m_browsing, &Browsing::comparisonSetChanged, this, &CompareView::refresh);
    connect(&m_browsing, &Browsing::previewTextChanged, this, &CompareView::refresh);
    connect(&m_browsing, &Browsing::previewSizeChanged, this, &CompareView::refresh);
    connect(&m_library, &LibraryState::allRecordsChanged, this, &CompareView::refresh);
    // Run once here so the view starts in the right state before any signal arrives.
    refresh();
}

CompareView::~CompareView() = default;

bool CompareView::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

QList<QWidget*> CompareView::cards() const
{
    QList<QWidget*> result;
    for (Card* card : m_cards)
        result.append(card);
    return result;
}

void CompareView::refresh()
{
    const QList<FontRecord> shown = records(m_browsing, m_library);
    // Below two faces the existing cards are left in place, hidden behind the empty page, until a
    // later refresh reuses or deletes them.
    if (shown.size() < 2) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }

    // Cards are kept per face, so a face that stays keeps its samples while another leaves. A card
    // whose button was just clicked goes on the next turn of the event loop.
    QHash<QString, Card*> kept;
    for (Card* card : std::as_const(m_cards))
        kept.insert(card->property("postScriptName").toString(), card);
    QList<Card*> cards;
    QStringList keys;
    for (const FontRecord& record : shown) {
        // take removes a reused card from kept, so whatever is left in kept after the loop is
        // exactly the cards to delete.
        Card* card = kept.take(record.postScriptName);
        if (!card)
            card = new Card(m_browsing, *m_queue, record.postScriptName, m_content);
        // A reused card gets setRecord again, since the text, the size or the record itself may
        // have changed.
        card->setRecord(record);
        cards.append(card);
        keys << record.postScriptName + QStringLiteral("\x1Flarge")
             << record.postScriptName + QStringLiteral("\x1Fsmall");
    }
    for (Card* gone : std::as_const(kept)) {
        m_cardsLayout->removeWidget(gone);
        // Hidden now so it leaves the screen at once, while its deletion waits for the event loop.
        gone->hide();
        gone->deleteLater();
    }
    // Each card is taken out and put back by index, so the layout follows the set's order even
    // when faces were reordered: with cards A, B and the set B, A, B goes in at 0 and A at 1.
    for (Card* card : std::as_const(cards))
        m_cardsLayout->removeWidget(card);
    for (qsizetype i = 0; i < cards.size(); ++i) {
        m_cardsLayout->insertWidget(static_cast<int>(i), cards[i]);
        cards[i]->show();
    }
    m_cards = cards;
    // Only both keys of each shown face are marked as visible to the queue.
    m_queue->setVisibleItems(keys);
    m_stack->setCurrentWidget(m_scroll);
}

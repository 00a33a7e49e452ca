/*
 * Shows one face's OpenType features as toggle rows above a live preview. load() reads the
 * features off the main thread through m_loader, and a generation number makes only the latest
 * read land. showFeatures or showFailure then rebinds the blocks, and showState sets visibility,
 * each row's on state and the preview request. FeatureBlock and OptionRow widgets are reused
 * across faces. m_rows maps each (feature id, option id) pair to its visible row, which showState
 * and optionRow rely on. A row click goes to toggle(), which edits m_enabled; m_enabled survives a
 * change of face.
 */
#include "ui/inspector/OpenTypePanel.h"

#include "platform/Guarded.h"
#include "platform/WorkPools.h"
#include "render/SampleRenderQueue.h"
#include "ui/inspector/Section2.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/widgets/LayoutPause.h"
#include "ui/widgets/LinkButton.h"
#include "ui/widgets/Styles.h"
#include "ui/widgets/Symbols.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

// Translation context for the section title, matching the QT_TRANSLATE_NOOP call below.
constexpr auto kOpenTypeContext = "OpenTypePanel";

// Plain-text format, so names that come with the features are never read as markup.
QLabel* featureLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(font);
    result->setText(text);
    return result;
}

} // namespace

// One selector: its state symbol, its name and, for the face's default, "défaut"; the whole row width
// takes the click. A row is bound to another selector when the panel moves to another face.
class OpenTypePanel::OptionRow final : public QAbstractButton {
public:
    OptionRow(OpenTypePanel& panel, QWidget* parent)
        : QAbstractButton(parent)
        , m_panel(panel)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kRowSpacing);
        m_symbol = new QLabel(this);
        m_symbol->setObjectName(QStringLiteral("optionSymbol"));
        row->addWidget(m_symbol, 0, Qt::AlignVCenter);
        m_name = featureLabel(QString(), Styles::font(Styles::kCaption), this);
        m_name->setObjectName(QStringLiteral("optionName"));
        row->addWidget(m_name, 0, Qt::AlignVCenter);
        m_default = featureLabel(OpenTypePanel::tr("défaut"), Styles::font(kDefaultMarkSize), this);
        m_default->setObjectName(QStringLiteral("optionDefault"));
        Styles::setTextColour(m_default, Styles::secondaryLabel(palette()));
        row->addWidget(m_default, 0, Qt::AlignVCenter);
        row->addStretch(1);
        // The lambda reads m_feature and m_option at click time, so after bind() the same
        // connection toggles the newly bound option.
        connect(this, &QAbstractButton::clicked, this, [this] { m_panel.toggle(m_feature, m_option); });
    }

    void bind(const Feature& feature, const Option& option)
    {
        // Numeric ids give names such as "option.1.0" for feature 1 and option 0.
        setObjectName(QStringLiteral("option.%1.%2").arg(feature.id).arg(option.id));
        m_feature = feature;
        m_option = option;
        m_name->setText(option.name);
        m_default->setVisible(option.isDefault);
        // Forgets the drawn symbol so setOn(false) draws it afresh for the new feature. showState
        // later sets the real state.
        m_drawn.reset();
        setOn(false);
    }

    void setOn(bool on)
    {
        m_on = on;
        drawSymbol();
    }
    bool isOn() const { return m_on; }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // Draws nothing itself; only the child labels show.
    void paintEvent(QPaintEvent*) override { }
    // The whole rectangle counts as a hit, including the stretch to the right of the labels.
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void changeEvent(QEvent* event) override
    {
        QAbstractButton::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            // The cached symbol was tinted with the old palette, so it is forgotten to force a
            // redraw.
            m_drawn.reset();
            drawSymbol();
            Styles::setTextColour(m_default, Styles::secondaryLabel(palette()));
        }
    }

private:
    // showState calls setOn on every row each time. The m_drawn check redraws only the rows whose
    // symbol changed, so a row that stays on while another option toggles is left untouched.
    void drawSymbol()
    {
        const QString symbol = OpenTypeFeatures::symbol(m_feature.exclusive, m_on);
        if (m_drawn == symbol)
            return;
        m_drawn = symbol;
        const QColor tint = m_on ? Styles::accent(palette()) : Styles::secondaryLabel(palette());
        Symbols::setSymbol(m_symbol, symbol, kSymbolSize, tint);
    }

    OpenTypePanel& m_panel;
    Feature m_feature;
    Option m_option;
    bool m_on = false;
    // Empty before the first draw and after bind or a palette change, which forces the next draw.
    std::optional<QString> m_drawn;
    QLabel* m_symbol = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_default = nullptr;
};

// One feature: its name over its option rows. Kept from face to face and bound to the next face's
// features, so moving through the library makes no widgets once the largest list has been seen.
class OpenTypePanel::FeatureBlock final : public QWidget {
public:
    FeatureBlock(OpenTypePanel& panel, QWidget* parent)
        : QWidget(parent)
        , m_panel(panel)
        , m_stack(new QVBoxLayout(this))
    {
        m_stack->setContentsMargins(0, kBlockTopPadding, 0, 0);
        m_stack->setSpacing(kBlockSpacing);
        m_name = featureLabel(QString(), Styles::font(kFeatureNameSize, QFont::Medium), this);
        m_name->setObjectName(QStringLiteral("featureName"));
        Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
        m_stack->addWidget(m_name);
    }

    // Grows the row list to the feature's selector count but never shrinks it. Extra rows are
    // hidden and unnamed, and only visible rows enter the panel's map. A feature with 3 options
    // after one with 5 shows rows 0 to 2 and hides rows 3 and 4.
    void bind(const Feature& feature, QHash<Selector, OptionRow*>& rows)
    {
        setObjectName(QStringLiteral("feature.%1").arg(feature.id));
        m_name->setText(feature.name);
        while (m_rows.size() < feature.selectors.size()) {
            auto* row = new OptionRow(m_panel, this);
            m_stack->addWidget(row);
            m_rows.append(row);
        }
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            OptionRow* row = m_rows.at(i);
            if (i < feature.selectors.size()) {
                const Option& option = feature.selectors.at(i);
                row->bind(feature, option);
                rows.insert({ feature.id, option.id }, row);
            } else {
                // Cleared so a hidden row keeps no name of an option it no longer shows.
                row->setObjectName(QString());
            }
            row->setVisible(i < feature.selectors.size());
        }
    }

protected:
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
    }

private:
    OpenTypePanel& m_panel;
    QVBoxLayout* m_stack;
    QLabel* m_name;
    QList<OptionRow*> m_rows;
};

// The preview's frame: a faint rounded fill behind the sample.
class OpenTypePanel::PreviewFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Styles::quaternaryFill(palette());
        fill.setAlphaF(fill.alphaF() * kPreviewFillOpacity);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kPreviewRadius, kPreviewRadius);
        painter.fillPath(path, fill);
    }
};

// The fixed sample text used for every preview request, whatever the face.
QString OpenTypePanel::previewText()
{
    return QStringLiteral("fi fl ffi 1/2 0123 Th st");
}

// Builds every child of the section once: loading text, empty text, preview frame, block container
// and reset link. showState decides which of them show, and the first read starts at once.
OpenTypePanel::OpenTypePanel(FontRecord record, SampleRenderQueue& queue, QWidget* parent, Loader loader)
    : InspectorPanel(parent)
    , m_record(std::move(record))
    , m_queue(queue)
    , m_loader(std::move(loader))
{
    setObjectName(QStringLiteral("OpenTypePanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_section = new Section2({ kOpenTypeContext, QT_TRANSLATE_NOOP("OpenTypePanel", "OpenType") }, this);
    layout->addWidget(m_section);

    m_loading = featureLabel(tr("Lecture des fonctionnalités…"), Styles::font(Styles::kCaption), m_section);
    m_loading->setObjectName(QStringLiteral("featuresLoading"));
    Styles::setTextColour(m_loading, Styles::secondaryLabel(palette()));
    m_section->addWidget(m_loading);
    m_empty = featureLabel(
        tr("Cette police ne déclare aucune fonctionnalité OpenType."), Styles::font(Styles::kCaption), m_section);
    m_empty->setObjectName(QStringLiteral("featuresEmpty"));
    m_empty->setWordWrap(true);
    Styles::setTextColour(m_empty, Styles::secondaryLabel(palette()));
    m_section->addWidget(m_empty);

    m_previewFrame = new PreviewFrame(m_section);
    m_previewFrame->setObjectName(QStringLiteral("featuresPreviewFrame"));
    auto* frameLayout = new QVBoxLayout(m_previewFrame);
    frameLayout->setContentsMargins(0, kPreviewPadding, 0, kPreviewPadding);
    // The preview renders through the column's shared queue, not a queue of its own.
    m_preview = new QueuedSampleLabel(m_queue, m_previewFrame);
    m_preview->setObjectName(QStringLiteral("featuresPreview"));
    m_preview->setCentredHorizontally(true);
    m_preview->setFollowsSampleHeight(true);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frameLayout->addWidget(m_preview);
    m_section->addWidget(m_previewFrame);

    m_blocks = new QWidget(m_section);
    m_blocks->setObjectName(QStringLiteral("featureBlocks"));
    m_blocksLayout = new QVBoxLayout(m_blocks);
    m_blocksLayout->setContentsMargins(0, 0, 0, 0);
    m_blocksLayout->setSpacing(Section2::kSpacing);
    m_section->addWidget(m_blocks);

    m_reset = new LinkButton(tr("Tout réinitialiser"), QString(), Styles::kCaption, m_section);
    m_reset->setObjectName(QStringLiteral("resetFeatures"));
    connect(m_reset, &LinkButton::clicked, this, &OpenTypePanel::resetAll);
    m_section->addWidget(m_reset);

    showState();
    load();
}

void OpenTypePanel::setRecord(const FontRecord& record)
{
    // Only a new PostScript name triggers a new read. A record for the same face only replaces
    // m_record, which featuredFont reads for the name.
    const bool otherFace = record.postScriptName != m_record.postScriptName;
    m_record = record;
    if (otherFace)
        load();
}

void OpenTypePanel::load()
{
    // Bumping the generation makes any read still in flight stale, so a slow result for an earlier
    // face is dropped.
    const quint64 generation = ++m_generation;
    // Restores the loading text in case an earlier failure replaced it.
    m_loading->setText(tr("Lecture des fonctionnalités…"));
    // The features are read away from the main thread; the panel takes them if it still exists and still
    // shows the face they were read for.
    Guarded::run(
        this, &WorkPools::userInitiated(), [loader = m_loader, record = m_record] { return loader(record); },
        [this, generation](OpenTypeFeatures::Loaded loaded) {
            if (generation == m_generation)
                showFeatures(std::move(loaded));
        },
        [this, generation](const Guarded::Failure& failure) {
            if (generation == m_generation)
                showFailure(failure.reason);
        });
}

void OpenTypePanel::showFeatures(OpenTypeFeatures::Loaded loaded)
{
    // The features arrive after the column was refilled for the face: the blocks shown and hidden here are
    // laid out once with the column.
    const LayoutPause pause(this);
    m_face = std::move(loaded.face);
    // Blocks are rebuilt only when the feature list differs, so faces with identical features keep
    // their bound rows. m_face is updated in every case.
    const bool changed = loaded.features != m_features;
    m_features = std::move(loaded.features);
    m_loaded = true;
    if (changed)
        rebuildBlocks();
    showState();
    emit featuresChanged();
}

void OpenTypePanel::showFailure(const QString& reason)
{
    // The features of the face shown before are not this face's: the section says what failed instead.
    const LayoutPause pause(this);
    m_face = FaceLocation();
    // A rebuild is needed only if rows were showing. With an empty list, rebuildBlocks hides every
    // block and leaves m_rows empty.
    const bool changed = !m_features.isEmpty();
    m_features.clear();
    m_loaded = false;
    if (changed)
        rebuildBlocks();
    // The failure reason goes into the loading label, whose visibility showState decides from
    // m_loaded being false.
    m_loading->setText(tr("Lecture des fonctionnalités impossible : %1").arg(reason));
    showState();
    emit featuresChanged();
}

void OpenTypePanel::rebuildBlocks()
{
    // Cleared first because each block's bind refills the map for its visible rows only. Blocks
    // past the feature count stay hidden for reuse.
    m_rows.clear();
    while (m_featureBlocks.size() < m_features.size()) {
        auto* block = new FeatureBlock(*this, m_blocks);
        m_blocksLayout->addWidget(block);
        m_featureBlocks.append(block);
    }
    for (qsizetype i = 0; i < m_featureBlocks.size(); ++i) {
        FeatureBlock* block = m_featureBlocks.at(i);
        if (i < m_features.size())
            block->bind(m_features.at(i), m_rows);
        else
            block->setObjectName(QString());
        block->setVisible(i < m_features.size());
    }
}

void OpenTypePanel::showState()
{
    // Visibility comes from OpenTypeFeatures::shown, which is given the loaded flag, the features
    // and the enabled set.
    const OpenTypeFeatures::Shown shown = OpenTypeFeatures::shown(m_loaded, m_features, m_enabled);
    m_loading->setVisible(shown.loadingText);
    m_empty->setVisible(shown.emptyText);
    m_previewFrame->setVisible(shown.features);
    m_blocks->setVisible(shown.features);
    m_reset->setVisible(shown.resetButton);
    // Every mapped row is switched on or off by whether its (feature, option) key is in m_enabled.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setOn(m_enabled.contains(it.key()));
    if (!shown.features) {
        m_preview->clearContent();
        return;
    }
    // The preview request uses kPreviewSize and the enabled settings under one fixed content key.
    const FaceRenderer::Request request = featuredFont(kPreviewSize);
    QueuedSampleLabel::Content content;
    content.key = QStringLiteral("features.preview");
    content.face = request.face;
    content.postScriptName = request.postScriptName;
    content.text = request.text;
    content.pixelSize = request.pixelSize;
    content.features = request.features;
    m_preview->setContent(content);
}

void OpenTypePanel::toggle(const Feature& feature, const Option& option)
{
    // showState resets every row afterwards, so any other option that OpenTypeFeatures::toggle
    // changes is shown as well.
    OpenTypeFeatures::toggle(m_enabled, feature, option);
    showState();
    emit enabledChanged();
}

void OpenTypePanel::resetAll()
{
    // Nothing enabled means nothing to redraw and no signal.
    if (m_enabled.isEmpty())
        return;
    m_enabled.clear();
    showState();
    emit enabledChanged();
}

FaceRenderer::Request OpenTypePanel::featuredFont(double size) const
{
    // Combines the face location from the last successful read, the current record's PostScript
    // name and the settings built from m_enabled.
    FaceRenderer::Request request;
    request.face = m_face;
    request.postScriptName = m_record.postScriptName;
    request.text = previewText();
    request.pixelSize = size;
    request.features = OpenTypeFeatures::settings(m_enabled);
    return request;
}

QAbstractButton* OpenTypePanel::optionRow(qint64 type, qint64 selector) const
{
    // QHash::value returns null for a pair that is not a visible option of the current features.
    return m_rows.value({ type, selector });
}

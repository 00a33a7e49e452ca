/*
 * Shows a modal sheet listing one font record's characters in a virtualised grid, each cell
 * drawing its character in the face. The first show runs the scanner away from the main thread;
 * showScan then fills the model and swaps the progress page for the grid, while showFailure leaves
 * the progress page showing the reason. Cells are widgets the grid reuses through Delegate: a
 * bound cell asks SampleRenderQueue for a sample keyed by its code point text, and sampleReady
 * routes results back by that key. The slider changes the cell size, which relays the grid and
 * requests new samples. A click selects a cell and fills the detail strip, whose button copies the
 * character.
 */
#include "ui/inspector/GlyphMapView.h"

#include "core/RecordFace.h"

#include "platform/Guarded.h"
#include "platform/UnicodeNames.h"
#include "platform/WorkPools.h"
#include "ui/panes/QueuedSampleLabel.h"
#include "ui/panes/SampleLabel.h"
#include "ui/panes/VirtualItemDelegate.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/widgets/ClampedText.h"
#include "ui/widgets/DoubleSlider.h"
#include "ui/widgets/Styles.h"

#include <QAbstractListModel>
#include <QClipboard>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr int kProgressWidth = 160;

QString characterText(char32_t character)
{
    // fromUcs4 with a length of one turns a single code point into one or two UTF-16 units as
    // needed.
    return QString::fromUcs4(&character, 1);
}

QFrame* mapDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    // The divider takes its colour from the parent's palette once, at creation.
    palette.setColor(QPalette::WindowText, Styles::separator(parent->palette()));
    line->setPalette(palette);
    return line;
}

} // namespace

// The characters of the list, one row each; the display text (the code point) is the item's key.
class GlyphMapView::Model final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setCharacters(const QList<char32_t>& characters)
    {
        // A full reset, because a new listing replaces the whole list; attached views drop every
        // row and read rowCount again.
        beginResetModel();
        m_characters = characters;
        endResetModel();
    }
    char32_t character(int row) const { return m_characters.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: any valid parent has no children.
        return parent.isValid() ? 0 : static_cast<int>(m_characters.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Rows past the end of the list give an empty variant instead of indexing out of range.
        if (!index.isValid() || index.row() >= m_characters.size() || role != Qt::DisplayRole)
            return {};
        return GlyphMapScan::codePoint(m_characters.at(index.row()));
    }

private:
    QList<char32_t> m_characters;
};

// One square of the grid, centred in its column: the character drawn in the face over a rounded fill,
// the code point as its tooltip. Only the square takes clicks.
class GlyphMapView::Cell final : public QWidget {
public:
    Cell(GlyphMapView& view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
    {
    }

    std::optional<char32_t> character() const { return m_character; }
    QString key() const { return m_character ? GlyphMapScan::codePoint(*m_character) : QString(); }

    void bind(char32_t character)
    {
        // Rebinding a cell to its own character keeps the shown sample, so it does not blank. A
        // different character drops the sample, so the old glyph never appears under the new code
        // point.
        const bool same = m_character == character;
        m_character = character;
        setToolTip(GlyphMapScan::codePoint(character));
        if (!same) {
            m_sample.reset();
            m_shown.reset();
        }
        refresh();
    }
    void unbind()
    {
        // The pending request is cleared too, so a sample arriving late for the old character is
        // not displayed.
        m_character.reset();
        m_sample.reset();
        m_shown.reset();
        m_requested.reset();
    }

    // Asks for the sample at the sheet's cell size, unless it shows it already.
    void refresh()
    {
        if (!m_character)
            return;
        // The request is rebuilt from the current size, pixel ratio and label colour. Comparing it
        // with the shown one detects a change in any of them.
        FaceRenderer::Request request = m_view.cellRequest(*m_character, m_view.cellSize());
        request.devicePixelRatio = devicePixelRatioF();
        request.color = Styles::primaryLabel(palette());
        // When the cell already shows exactly this request, an older pending request is dropped so
        // its late arrival cannot replace the current glyph.
        if (m_shown && *m_shown == request) {
            m_requested.reset();
            return;
        }
        // The queue may already hold the sample; otherwise the request stays pending and the
        // result comes later through arrived.
        if (std::optional<FaceRenderer::Sample> ready = m_view.m_queue.sample(key(), request)) {
            m_requested.reset();
            display(*ready, request);
            return;
        }
        // The previous sample stays until the new one comes (no flicker while the slider moves).
        m_requested = request;
    }

    void arrived(const FaceRenderer::Sample& sample)
    {
        // Only a cell waiting on a request takes the sample; std::exchange moves the pending
        // request into m_shown and clears it in one step.
        if (m_requested)
            display(sample, *std::exchange(m_requested, std::nullopt));
    }

    // An empty cell counts as drawn; a bound one counts once it shows a sample and waits for none.
    // cellsDrawn relies on this.
    bool drawn() const { return !m_character || (m_shown && !m_requested); }

    QRectF square() const
    {
        const double side = m_view.cellSize();
        // The square is one cell size wide and centred horizontally, because the grid column can
        // be wider than the cell.
        return { (width() - side) / 2.0, 0.0, side, side };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_character)
            return;
        QPainter painter(this);
        const QRectF area = square();
        // The background comes from the view's cache; the selected fill is used when this cell's
        // character is the view's selection.
        painter.drawPixmap(
            area.topLeft(), m_view.cellBackground(m_view.selected() == m_character, devicePixelRatioF()));
        // Clipping keeps a glyph with large extents inside its own square.
        painter.setClipRect(area);
        if (!m_sample || m_sample->isNull())
            return;
        const FaceRenderer::Metrics& metrics = m_sample->metrics;
        // Centres the advance horizontally and the ascent-plus-descent box vertically, then moves
        // down by the ascent to the baseline. Example: square centre (30, 30), advance 20, ascent
        // 16, descent 4: start is (20, 30 - 10 + 16) = (20, 36).
        const QPointF start(area.center().x() - metrics.advance / 2.0,
            area.center().y() - (metrics.ascent + metrics.descent) / 2.0 + metrics.ascent);
        SampleLabel::drawSample(painter, *m_sample, start);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // Clicks in the margin beside the square, or with another button, fall through to the base
        // class.
        if (event->button() == Qt::LeftButton && m_character && square().contains(event->position())) {
            m_view.select(*m_character);
            event->accept();
            return;
        }
        QWidget::mousePressEvent(event);
    }

private:
    void display(const FaceRenderer::Sample& sample, const FaceRenderer::Request& request)
    {
        m_sample = sample;
        m_shown = request;
        update();
    }

    GlyphMapView& m_view;
    std::optional<char32_t> m_character;
    std::optional<FaceRenderer::Sample> m_sample;
    std::optional<FaceRenderer::Request> m_shown;
    std::optional<FaceRenderer::Request> m_requested;
};

class GlyphMapView::Delegate final : public VirtualItemDelegate {
public:
    explicit Delegate(GlyphMapView& view)
        : m_view(view)
    {
    }

    QWidget* createItemWidget(QWidget* parent) override { return new Cell(m_view, parent); }
    void bindItemWidget(QWidget* widget, const QModelIndex& index) override
    {
        auto* cell = static_cast<Cell*>(widget);
        // The cell's size first, so it asks for its sample once.
        cell->resize(m_view.m_grid->itemRect(index.row()).size());
        cell->bind(m_view.m_model->character(index.row()));
    }
    void unbindItemWidget(QWidget* widget) override { static_cast<Cell*>(widget)->unbind(); }
    // Rounded up, so a fractional cell size such as 37.5 still gets a 38-pixel row and the square
    // is never cut off.
    int itemHeight(const QModelIndex&, int) const override { return static_cast<int>(std::ceil(m_view.cellSize())); }

private:
    GlyphMapView& m_view;
};

GlyphMapView::GlyphMapView(FontRecord record, FaceRenderer& renderer, QWidget* parent, Scanner scanner)
    : QDialog(parent)
    , m_record(std::move(record))
    , m_scanner(std::move(scanner))
    , m_queue(renderer)
    , m_model(new Model(this))
{
    setObjectName(QStringLiteral("GlyphMapView"));
    setWindowTitle(m_record.family);
    setModal(true);
    // The sheet has a fixed size, so only the cell size changes how many columns fit.
    setFixedSize(kWidth, kHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderPadding, kHeaderPadding, kHeaderPadding, kHeaderPadding);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(kTitleSpacing);
    m_family = new QLabel(this);
    m_family->setObjectName(QStringLiteral("glyphMapFamily"));
    m_family->setTextFormat(Qt::PlainText);
    m_family->setFont(Styles::font(Styles::kHeadline, QFont::Bold));
    m_family->setText(m_record.family);
    titles->addWidget(m_family);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("glyphMapCount"));
    m_count->setTextFormat(Qt::PlainText);
    // The interface font's digits are tabular, so the count keeps its width while it changes.
    m_count->setFont(Styles::font(Styles::kCaption));
    Styles::setTextColour(m_count, Styles::secondaryLabel(palette()));
    titles->addWidget(m_count);
    header->addLayout(titles);
    header->addStretch(1);
    m_slider = new DoubleSlider(this);
    m_slider->setObjectName(QStringLiteral("glyphMapCellSize"));
    m_slider->setFixedWidth(kSliderWidth);
    m_slider->setDoubleRange(kMinimumCellSize, kMaximumCellSize);
    m_slider->setDoubleValue(m_cellSize);
    m_slider->setFocusPolicy(Qt::NoFocus);
    // The slider drives setCellSize while it moves; setCellSize writes back to the slider only
    // when the clamped value differs.
    connect(m_slider, &DoubleSlider::doubleValueMoved, this, &GlyphMapView::setCellSize);
    header->addWidget(m_slider);
    m_close = new QPushButton(tr("Fermer"), this);
    m_close->setObjectName(QStringLiteral("glyphMapClose"));
    // Neither button becomes the default button when focused, so Return does not press it.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    header->addWidget(m_close);
    column->addLayout(header);
    // Ctrl+Escape accepts the sheet, the same as the close button.
    auto* closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(closeShortcut, &QShortcut::activated, this, &QDialog::accept);

    column->addWidget(mapDivider(this));

    // Content: the progress indicator, then the grid.
    m_content = new QStackedWidget(this);
    m_progress = new QWidget(m_content);
    m_progress->setObjectName(QStringLiteral("glyphMapProgress"));
    auto* progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addStretch(1);
    m_progressBar = new QProgressBar(m_progress);
    // A range of 0 to 0 makes QProgressBar show a busy indicator, since the scan reports no
    // progress.
    m_progressBar->setRange(0, 0);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(kProgressWidth);
    progressLayout->addWidget(m_progressBar, 0, Qt::AlignHCenter);
    m_progressText = new QLabel(tr("Lecture du jeu de caractères…"), m_progress);
    m_progressText->setObjectName(QStringLiteral("glyphMapProgressText"));
    m_progressText->setFont(Styles::font(Styles::kCaption));
    Styles::setTextColour(m_progressText, Styles::secondaryLabel(palette()));
    progressLayout->addWidget(m_progressText, 0, Qt::AlignHCenter);
    progressLayout->addStretch(1);
    m_content->addWidget(m_progress);

    m_grid = new VirtualItemView(m_content);
    m_grid->setObjectName(QStringLiteral("glyphMapGrid"));
    m_grid->setFrameShape(QFrame::NoFrame);
    // With the scroll bar always on, the viewport width stays the same when the listing arrives,
    // so the column count does not jump.
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setMode(VirtualItemView::Mode::grid);
    // Column width follows the cell size, rounded up, so a cell's square always fits its column.
    m_grid->setMinimumColumnWidth(static_cast<int>(std::ceil(m_cellSize)));
    m_grid->setSpacing(kCellSpacing, kCellSpacing);
    m_grid->setContentMargins({ kGridPadding, kGridPadding, kGridPadding, kGridPadding });
    m_grid->setDelegate(std::make_unique<Delegate>(*this));
    m_grid->setModel(m_model);
    m_content->addWidget(m_grid);
    // The progress page stays in front until showScan switches to the grid.
    m_content->setCurrentWidget(m_progress);
    column->addWidget(m_content, 1);

    // Whenever the grid realises or drops cells, the queue's order of work is set again to match.
    connect(m_grid, &VirtualItemView::realisedItemsChanged, this, &GlyphMapView::reportVisibleCells);
    connect(&m_queue, &SampleRenderQueue::sampleReady, this,
        [this](const QString& key, const FaceRenderer::Sample& sample) {
            // Only grid cell keys start with U+; the detail glyph's key does not, so its samples
            // are skipped here.
            if (key.startsWith(QLatin1String("U+"))) {
                // When the grid has no widget for the key, the sample is dropped.
                if (auto* cell = static_cast<Cell*>(m_grid->itemWidget(key)))
                    cell->arrived(sample);
            }
        });

    // The detail strip, from the first selection on.
    m_detailDivider = mapDivider(this);
    // The divider and the strip stay hidden until showSelection first runs.
    m_detailDivider->hide();
    column->addWidget(m_detailDivider);
    m_detail = new QWidget(this);
    m_detail->setObjectName(QStringLiteral("glyphMapDetail"));
    auto* strip = new QHBoxLayout(m_detail);
    strip->setContentsMargins(kDetailPadding, kDetailPadding, kDetailPadding, kDetailPadding);
    strip->setSpacing(kDetailSpacing);
    m_detailGlyph = new QueuedSampleLabel(m_queue, m_detail);
    m_detailGlyph->setObjectName(QStringLiteral("glyphMapDetailGlyph"));
    m_detailGlyph->setFixedWidth(kDetailGlyphWidth);
    m_detailGlyph->setCentredHorizontally(true);
    m_detailGlyph->setFollowsSampleHeight(true);
    strip->addWidget(m_detailGlyph, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(kDetailTextSpacing);
    // The two lines stay together, centred against the glyph.
    texts->addStretch(1);
    m_codePoint = new QLabel(m_detail);
    m_codePoint->setObjectName(QStringLiteral("glyphMapCodePoint"));
    m_codePoint->setTextFormat(Qt::PlainText);
    m_codePoint->setFont(Styles::monospaceFont(kCodePointSize));
    texts->addWidget(m_codePoint);
    m_name = new ClampedText(QString(), 2, m_detail);
    m_name->setObjectName(QStringLiteral("glyphMapName"));
    m_name->setFont(Styles::font(Styles::kCaption));
    Styles::setTextColour(m_name, Styles::secondaryLabel(palette()));
    texts->addWidget(m_name);
    texts->addStretch(1);
    strip->addLayout(texts, 1);
    m_copy = new QPushButton(tr("Copier le caractère"), m_detail);
    m_copy->setObjectName(QStringLiteral("glyphMapCopy"));
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &GlyphMapView::copySelected);
    strip->addWidget(m_copy, 0, Qt::AlignVCenter);
    m_detail->hide();
    column->addWidget(m_detail);

    // Until the scan ends, the count is built from an empty listing and the record's glyph count.
    m_count->setText(countText({}, m_record.glyphCount));
}

GlyphMapView::~GlyphMapView()
{
    // The cells and the detail's glyph use the queue: they go first.
    delete m_detail;
    delete m_grid;
}

QString GlyphMapView::countText(const GlyphMapScan::Listing& listing, qint64 glyphs)
{
    const int shown = static_cast<int>(listing.characters.size());
    // A capped listing counts the characters shown against the total in range; %n picks the plural
    // form. Example: 5000 shown of 12000 in range uses the capped text with 5000 and 12000.
    const QString characters = listing.isCapped()
        ? tr("%n premiers caractères sur %1", nullptr, shown).arg(QString::number(listing.inRange))
        : tr("%n caractères", nullptr, shown);
    return tr("%1 · %2").arg(characters, tr("%n glyphes", nullptr, static_cast<int>(glyphs)));
}

void GlyphMapView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_started)
        return;
    // Set before the scan starts, so a later show of the same sheet never starts a second scan.
    // The worker lambda captures the scanner and the record by value.
    m_started = true;
    // The list is read away from the main thread and shown if the sheet is still open.
    Guarded::run(
        this, &WorkPools::userInitiated(), [scanner = m_scanner, record = m_record] { return scanner(record); },
        [this](GlyphMapScan::Result result) { showScan(std::move(result)); },
        [this](const Guarded::Failure& failure) { showFailure(failure.reason); });
}

void GlyphMapView::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Glyphs are drawn in the label colour: a switch between light and dark draws them again.
    if (event->type() == QEvent::PaletteChange && m_grid) {
        // Only realised cells exist as widgets; the others build their request with the new colour
        // when they are bound.
        for (const int row : m_grid->realisedRows())
            static_cast<Cell*>(m_grid->itemWidget(row))->refresh();
    }
}

void GlyphMapView::keyPressEvent(QKeyEvent* event)
{
    // The dialog's own keys (Escape rejects, Return presses a default button) are not bound here.
    QWidget::keyPressEvent(event);
}

void GlyphMapView::showScan(GlyphMapScan::Result result)
{
    // m_face must be set before the model fills, because cellRequest reads it for every cell that
    // is bound afterwards.
    m_face = std::move(result.face);
    // A file that no longer reads (truncated in place, damaged) is said so, not counted as empty.
    m_count->setText(
        m_face.isValid() ? countText(result, m_record.glyphCount) : RecordFace::noLongerReadsText(m_record));
    m_scalars = std::move(result.characters);
    m_model->setCharacters(m_scalars);
    m_loading = false;
    m_content->setCurrentWidget(m_grid);
    // Lays the cells out now rather than on the next turn, so the first frame already has them.
    m_grid->relayout();
    emit loadingChanged(false);
}

void GlyphMapView::showFailure(const QString& reason)
{
    // The sheet stays open on what failed; closing it is all there is left to do.
    m_progressBar->hide();
    // The busy bar is hidden so the page no longer looks as if it is still working, and the reason
    // follows the message.
    m_progressText->setText(tr("Lecture du jeu de caractères impossible : %1").arg(reason));
    m_loading = false;
    emit loadingChanged(false);
}

FaceRenderer::Request GlyphMapView::cellRequest(char32_t character, double cellSize) const
{
    FaceRenderer::Request request;
    request.face = m_face;
    request.fileStamp = m_record.fileStamp();
    request.postScriptName = m_record.postScriptName;
    request.text = characterText(character);
    // The pixel size scales with the cell, so each slider step changes every request and calls for
    // new samples.
    request.pixelSize = cellSize * kGlyphScale;
    request.overflow = FaceRenderer::Overflow::clip;
    return request;
}

void GlyphMapView::setCellSize(double size)
{
    // Clamping also covers direct calls; an unchanged size returns before any relayout.
    size = std::clamp(size, kMinimumCellSize, kMaximumCellSize);
    if (size == m_cellSize)
        return;
    m_cellSize = size;
    // The slider is set only when the size came from elsewhere or was clamped.
    if (m_slider->doubleValue() != size)
        m_slider->setDoubleValue(size);
    m_grid->setMinimumColumnWidth(static_cast<int>(std::ceil(size)));
    m_grid->relayout();
    // Realised cells ask for a sample at the new size and repaint at once, so square and
    // background follow the slider while the old glyph stays until the new sample arrives.
    for (const int row : m_grid->realisedRows()) {
        auto* cell = static_cast<Cell*>(m_grid->itemWidget(row));
        cell->refresh();
        cell->update();
    }
    emit cellSizeChanged(size);
}

QPixmap GlyphMapView::cellBackground(bool selected, qreal devicePixelRatio) const
{
    // Drawn once per size, colour and pixel ratio: filling hundreds of antialiased rounded rectangles
    // on every step of the slider would cost more than a frame.
    QColor fill;
    if (selected) {
        // Selected cells use the accent colour at 25% opacity, others the label colour at 4%, so
        // both follow the palette.
        fill = Styles::accent(palette());
        fill.setAlphaF(0.25);
    } else {
        fill = Styles::primaryLabel(palette());
        fill.setAlphaF(0.04);
    }
    // Two cache slots, unselected and selected. A slot is redrawn only when the cell size, the
    // fill or the pixel ratio changes, so a slider step redraws each slot once, not once per cell.
    Background& cached = m_backgrounds[selected ? 1 : 0];
    if (cached.size == m_cellSize && cached.colour == fill && cached.devicePixelRatio == devicePixelRatio)
        return cached.pixmap;
    // Pixels are the logical size times the ratio, rounded up. Example: cell 40 at ratio 1.5 gives
    // 60 by 60; cell 41 gives ceil(61.5) = 62.
    const QSize pixels(static_cast<int>(std::ceil(m_cellSize * devicePixelRatio)),
        static_cast<int>(std::ceil(m_cellSize * devicePixelRatio)));
    QPixmap pixmap(pixels);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, m_cellSize, m_cellSize), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
    painter.end();
    cached = { m_cellSize, fill, devicePixelRatio, pixmap };
    return pixmap;
}

QWidget* GlyphMapView::cellWidget(char32_t character) const
{
    // Cells are found by the same code point text the model uses as the item key.
    return m_grid->itemWidget(GlyphMapScan::codePoint(character));
}

bool GlyphMapView::cellsDrawn() const
{
    // Only realised cells that meet the viewport are checked; cells realised ahead of the scroll
    // may still be waiting.
    const QRect visible = m_grid->visibleContentRect();
    for (const int row : m_grid->realisedRows()) {
        if (m_grid->itemRect(row).intersects(visible) && !static_cast<Cell*>(m_grid->itemWidget(row))->drawn())
            return false;
    }
    return true;
}

void GlyphMapView::select(char32_t character)
{
    if (m_selected == character)
        return;
    const std::optional<char32_t> previous = std::exchange(m_selected, character);
    // Both the old and the new cell repaint so the selected fill moves. The null check covers a
    // first selection with no previous one and a cell with no widget.
    for (const std::optional<char32_t>& changed : { previous, m_selected }) {
        if (QWidget* cell = changed ? cellWidget(*changed) : nullptr)
            cell->update();
    }
    showSelection();
    emit selectedChanged();
}

void GlyphMapView::showSelection()
{
    // Nothing is shown until a character has been selected.
    if (!m_selected)
        return;
    const char32_t character = *m_selected;
    QueuedSampleLabel::Content content;
    // The fixed key keeps the detail glyph apart from grid cells; reportVisibleCells puts it ahead
    // of them.
    content.key = QStringLiteral("detail");
    content.face = m_face;
    content.fileStamp = m_record.fileStamp();
    content.postScriptName = m_record.postScriptName;
    content.text = characterText(character);
    content.pixelSize = kDetailGlyphSize;
    m_detailGlyph->setContent(content);
    m_codePoint->setText(GlyphMapScan::codePoint(character));
    // A character without a Unicode name hides the name line instead of showing an empty one.
    const std::optional<QString> name = UnicodeNames::name(character);
    m_name->setText(name.value_or(QString()));
    m_name->setVisible(name.has_value());
    m_detailDivider->show();
    m_detail->show();
}

void GlyphMapView::copySelected()
{
    // Copies the character itself, not its code point text.
    if (m_selected)
        QGuiApplication::clipboard()->setText(characterText(*m_selected));
}

void GlyphMapView::reportVisibleCells()
{
    // Cells inside the viewport first, then those realised ahead of the scroll.
    const QRect visible = m_grid->visibleContentRect();
    QStringList onScreen;
    QStringList ahead;
    // Once the detail glyph has content, its key leads the list, ahead of every grid cell.
    if (m_detailGlyph->content())
        onScreen.append(m_detailGlyph->content()->key);
    for (const int row : m_grid->realisedRows())
        (m_grid->itemRect(row).intersects(visible) ? onScreen : ahead).append(m_grid->keyForRow(row));
    // Joined in this order, so the queue receives the on-screen keys before those realised ahead.
    m_queue.setVisibleItems(onScreen + ahead);
}

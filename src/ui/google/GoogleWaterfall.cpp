/*
 * Shows one Google family as lines of the same text at a list of sizes, with its name and detail
 * above them. The stack shows the empty view when there is no family to show and the scrolled body
 * otherwise. refresh picks the family, sets the header, the sample text and the preview font. It
 * measures the font once at 100 px, scales those metrics onto every line, and then asks the body
 * for renders. Selection, preview text, width, show and palette changes all call refresh, and so
 * does a preview font arriving for the shown family. Renders go through the view's own queue.
 */
#include "ui/google/GoogleWaterfall.h"

#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "google/GooglePreviewStore.h"
#include "google/GoogleSample.h"
#include "platform/Text.h"
#include "render/SampleRenderQueue.h"
#include "ui/panes/WaterfallBody.h"
#include "ui/panes/WaterfallLine.h"
#include "ui/widgets/ContentUnavailableView.h"
#include "ui/widgets/Styles.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFont interfaceFont(double pixelSize)
{
    QFont font = Styles::font(12);
    // The size is rounded and kept at least 1 px, so a size of 0.4 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

} // namespace

// A line of a Google family: in its preview font, or, without one, in the interface font, faintly; one
// line cut at its end.
class GoogleWaterfall::Line final : public WaterfallLine {
public:
    Line(double size, QWidget* parent)
        : WaterfallLine(size, sizeLabel(size), parent)
    {
        // Until setText says otherwise, the line draws the interface-font text rather than a
        // rendered sample.
        setProperty("inPreviewFont", false);
    }

    // The text and whether it is drawn in the preview font, with that font's ascent and descent here.
    void setText(const QString& text, bool inPreviewFont, double ascent, double descent)
    {
        setProperty("text", text);
        setProperty("inPreviewFont", inPreviewFont);
        // Without a preview font, the interface font gives the line its ascent and descent, and
        // the previous rendered sample is cleared.
        if (!inPreviewFont) {
            const QFontMetricsF metrics(interfaceFont(size()));
            ascent = metrics.ascent();
            descent = metrics.descent();
            clearSample();
        }
        setSampleMetrics(ascent, descent);
    }

protected:
    // Only the preview-font case uses the base drawing. The fallback is one faint interface-font
    // line, cut with an ellipsis at the sample width.
    void drawSampleArea(QPainter& painter, double left, double baseline) override
    {
        if (property("inPreviewFont").toBool()) {
            WaterfallLine::drawSampleArea(painter, left, baseline);
            return;
        }
        const QFont sampleFont = interfaceFont(size());
        painter.setFont(sampleFont);
        painter.setPen(Styles::quaternaryLabel(palette()));
        painter.drawText(QPointF(left, baseline),
            QFontMetricsF(sampleFont).elidedText(property("text").toString(), Qt::ElideRight, sampleWidth()));
    }

    // The placeholder colour is the window text colour from the palette.
    QColor placeholderColour() const override { return palette().color(QPalette::WindowText); }
};

QList<double> GoogleWaterfall::defaultSizes()
{
    // These are 16 sizes in ascending order, and each becomes one line.
    return { 8, 9, 10, 11, 12, 14, 16, 18, 21, 24, 30, 36, 48, 60, 72, 96 };
}

QString GoogleWaterfall::sizeLabel(double size)
{
    // Fractions are dropped, so 10.5 is labelled "10".
    return tr("%1").arg(static_cast<qlonglong>(std::trunc(size)));
}

// An empty list gives no family. A selection that is missing from the list, or no selection at
// all, falls back to the first family.
std::optional<GoogleFontFamily> GoogleWaterfall::familyShown(
    const QList<GoogleFontFamily>& families, const std::optional<QString>& selected)
{
    if (families.isEmpty())
        return std::nullopt;
    if (selected) {
        for (const GoogleFontFamily& family : families) {
            if (Text::canonicallyEqual(family.family, *selected))
                return family;
        }
    }
    return families.first();
}

QString GoogleWaterfall::detail(const GoogleFontFamily& family)
{
    // The text is the category label, then the variant count through plural handling. For example,
    // 4 variants read "<category> · 4 styles".
    return tr("%1 · %n styles", nullptr, static_cast<int>(family.variants.size())).arg(family.categoryLabel());
}

GoogleWaterfall::GoogleWaterfall(GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, QWidget* parent)
    : GoogleWaterfall(google, browsing, renderer, defaultSizes(), parent)
{
}

// The queue is a child of the view, so it goes away with it.
GoogleWaterfall::GoogleWaterfall(
    GoogleFontsState& google, Browsing& browsing, FaceRenderer& renderer, const QList<double>& sizes, QWidget* parent)
    : QWidget(parent)
    , m_google(google)
    , m_browsing(browsing)
    , m_renderer(renderer)
    , m_queue(new SampleRenderQueue(renderer, nullptr, this))
{
    setObjectName(QStringLiteral("GoogleWaterfall"));
    m_stack = new QStackedLayout(this);
    m_empty
        = new ContentUnavailableView(QStringLiteral("arrow.up.and.down.text.horizontal"), tr("Aucune famille"), this);
    m_empty->setDescription(tr("Aucune famille ne correspond à ces critères."));
    // The body is built before it is added to the stack. drawColours runs after the header labels
    // exist.
    buildLines(sizes);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_body);
    drawColours();

    connect(&m_google, &GoogleFontsState::googleSelectedFamilyChanged, this, &GoogleWaterfall::refresh);
    connect(&m_browsing, &Browsing::previewTextChanged, this, &GoogleWaterfall::refresh);
    // Only a font arriving for the shown family refreshes the view. The shown name is compared in
    // its NFC form.
    connect(&m_google.googlePreviews(), &GooglePreviewStore::descriptorAdded, this, [this](const QString& family) {
        if (m_family && Text::nfc(m_family->family) == family)
            refresh();
    });
    // A retry goes out only while the view is on screen, so a hidden waterfall asks for nothing.
    connect(&m_google.googlePreviews(), &GooglePreviewStore::retryDue, this, [this](const QString& family) {
        if (m_family && isVisible() && Text::nfc(m_family->family) == family)
            m_google.googlePreviews().request(*m_family);
    });
    refresh();
}

GoogleWaterfall::~GoogleWaterfall() = default;

void GoogleWaterfall::buildLines(const QList<double>& sizes)
{
    m_body = new WaterfallBody(
        *m_queue, [this](const WaterfallLine& line) { return requestFor(line); }, this);
    m_body->setObjectName(QStringLiteral("waterfallLines"));
    // Keeping the scroll bar always on stops the viewport width from shifting as it would appear
    // and disappear.
    m_body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The header labels and the lines are children of the scrolled content widget that holds the
    // column.
    QWidget* content = m_body->column()->parentWidget();

    auto* header = new QHBoxLayout;
    header->setContentsMargins(kHeaderPaddingH, 0, kHeaderPaddingH, kHeaderPaddingBottom);
    header->setSpacing(8);
    m_name = new QLabel(content);
    m_name->setObjectName(QStringLiteral("familyName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(Styles::font(Styles::kHeadline, QFont::Bold));
    m_detail = new QLabel(content);
    m_detail->setObjectName(QStringLiteral("familyDetail"));
    m_detail->setTextFormat(Qt::PlainText);
    m_detail->setFont(Styles::font(Styles::kCaption));
    m_hint = new QLabel(tr("Cliquez une famille en grille ou en liste pour la voir ici."), content);
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setFont(Styles::font(Styles::kCaption2, QFont::Medium));
    header->addWidget(m_name, 0, Qt::AlignVCenter);
    header->addWidget(m_detail, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_hint, 0, Qt::AlignVCenter);
    m_body->column()->addLayout(header);

    QList<WaterfallLine*> lines;
    for (double size : sizes) {
        auto* line = new Line(size, content);
        lines.append(line);
        // m_lines keeps the Line type for setText, while the body only needs base pointers.
        m_lines.append(line);
    }
    m_body->setLines(lines);
    // Each line's fitted width changes with the body's width, so the samples are asked for again.
    connect(m_body, &WaterfallBody::widthChanged, this, &GoogleWaterfall::refresh);
}

QList<QWidget*> GoogleWaterfall::lineWidgets() const
{
    return m_body->lineWidgets();
}

void GoogleWaterfall::setFamilies(const QList<GoogleFontFamily>& families)
{
    // An equal list returns early and avoids a refresh, along with its queue work.
    if (families == m_families)
        return;
    m_families = families;
    refresh();
}

void GoogleWaterfall::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The family shown now asks for its preview font; a family stepped to later while the waterfall stays
    // on screen waits for its card or the inspector to ask.
    if (!event->spontaneous() && m_family)
        m_google.googlePreviews().request(*m_family);
    // refresh clears the queue while the view is hidden, so the renders are asked for here once it
    // is shown.
    refresh();
}

void GoogleWaterfall::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        drawColours();
        refresh();
    }
}

void GoogleWaterfall::drawColours()
{
    if (!m_hint)
        return; // a palette change while the view is being built
    Styles::setTextColour(m_detail, Styles::secondaryLabel(palette()));
    Styles::setTextColour(m_hint, Styles::secondaryLabel(palette()));
}

FaceRenderer::Request GoogleWaterfall::requestFor(const WaterfallLine& line) const
{
    FaceRenderer::Request request;
    // The shown font and text go into the request, and the line fills in its own size and width.
    request.memoryFont = m_font;
    request.text = m_sample;
    return line.request(request);
}

void GoogleWaterfall::refresh()
{
    m_family = familyShown(m_families, m_google.googleSelectedFamily());
    if (!m_family) {
        // With no family, pending renders are dropped and the font is reset before the empty view
        // shows.
        m_queue->clear();
        m_font = {};
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    m_stack->setCurrentWidget(m_body);
    m_name->setText(m_family->shownName());
    m_detail->setText(detail(*m_family));
    m_sample = GoogleSample::text(m_browsing.previewText(), *m_family);
    // A family with no fetched descriptor gets a null font, so its lines fall back to the
    // interface font.
    m_font = m_google.googlePreviews().descriptor(m_family->family).value_or(MemoryFont {});

    const bool inPreviewFont = !m_font.isNull();
    // The font is measured again only when the font or the text differs from the last measurement.
    if (inPreviewFont && !(m_measured && m_measured->first == m_font && m_measured->second == m_sample)) {
        // Heights come from the font's metrics, which scale with the size: one measurement serves every line.
        FaceRenderer::Request probe;
        probe.memoryFont = m_font;
        probe.text = m_sample;
        probe.pixelSize = 100;
        m_metricsAt100 = m_renderer.measure(probe);
        m_measured = std::make_pair(m_font, m_sample);
    }
    for (Line* line : std::as_const(m_lines)) {
        // For example, a 24 px line uses a scale of 0.24, so an ascent of 92 measured at 100 px
        // becomes 22.08.
        const double scale = line->size() / 100.0;
        line->setText(m_sample, inPreviewFont, m_metricsAt100.ascent * scale, m_metricsAt100.descent * scale);
    }
    // When there is no preview font or the view is hidden, pending renders are dropped. Showing
    // the view runs refresh again.
    if (!inPreviewFont || !isVisible()) {
        m_queue->clear();
        return;
    }
    // The body asks for each line's sample through requestFor.
    m_body->requestSamples();
}

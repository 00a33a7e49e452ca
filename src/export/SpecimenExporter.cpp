/*
 * Lays out one specimen page per family on a SpecimenCanvas and writes the pages out as a PDF or a
 * PNG. draw moves a PageLayout cursor down from the top margin through the title, metadata,
 * sample, waterfall, character set and weights, and each section checks the room left above the
 * bottom margin before it is set. The canvas does all measuring and drawing, so the layout itself
 * holds no font logic. exportPDF and exportPNG build a QtSpecimenCanvas over a QPainter on a
 * 72-dpi device, draw into memory, and only then hand the bytes to AtomicFile. exportTo picks
 * between them from the path's extension.
 */
#include "export/SpecimenExporter.h"

#include "core/RecordFace.h"
#include "core/ScriptCoverage.h"
#include "export/QtSpecimenCanvas.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFontCopies.h"
#include "platform/SafePath.h"
#include "render/FaceRenderer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

#include <array>
#include <cmath>

namespace {

// Waterfall sizes in points, tried smallest first; the loop in draw stops at the first size whose
// line would begin with the cursor at or below margin + 150, so a crowded page keeps only the
// smaller sizes.
constexpr std::array kWaterfallSizes { 10.0, 14.0, 18.0, 24.0, 36.0, 48.0, 64.0 };
// Each line of the weights list is set at 15 points with 5 points below its descent.
constexpr double kWeightSize = 15;
constexpr double kWeightGap = 5;

QString leftOutNote(qsizetype styles)
{
    // The count goes to %n, so the translation can pick its plural form; a qsizetype too large for
    // int is not expected here.
    return QCoreApplication::translate(
        "SpecimenExporter", "%n graisses ne tiennent pas sur cette page.", nullptr, static_cast<int>(styles));
}

// Not localised: the character set is the same on every page.
const std::array<QString, 4>& characterSetLines()
{
    static const std::array<QString, 4> lines {
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
        QStringLiteral("0123456789  &@#$€£  .,;:!?  «»“”—–"),
        QStringLiteral("àâäçéèêëîïôöùûüÿœæ ÀÂÇÉÈÊËÎÏÔÖÙÛÜŸŒÆ"),
    };
    return lines;
}

// A file name has room for ".pdf" or ".png" after the proposal.
constexpr int kExtensionBytes = 4;

// The PNG counts 72 dots per inch, one dot per point, like the PDF page: system texts set in points take
// as many dots as on the page, and the scale of 2 doubles everything alike.
constexpr int kPngDotsPerMeter = 2835; // 72 dpi

// Draws the sections in order, moving a cursor down the page (y up, in points).
class PageLayout {
public:
    // Width is the page less both margins and the cursor starts at the top margin: an A4 page of
    // 595 × 842 with a margin of 48 gives a width of 499 and a cursor at 794.
    PageLayout(SpecimenCanvas& canvas, const SpecimenExporter::Options& options)
        : m_canvas(canvas)
        , m_margin(options.margin)
        , m_width(options.pageSize.width() - 2 * options.margin)
        , m_y(options.pageSize.height() - options.margin)
    {
    }

    double cursor() const { return m_y; }
    void moveDown(double points) { m_y -= points; }

    void block(const QString& text, SpecimenCanvas::BlockStyle style)
    {
        // Measured at the full width first, so the rectangle's lower-left corner can sit exactly
        // one block height below the cursor.
        const double height = m_canvas.blockHeight(text, style, m_width);
        m_canvas.drawBlock(text, style, QRectF(m_margin, m_y - height, m_width, height));
        m_y -= height;
    }

    double blockHeight(const QString& text, SpecimenCanvas::BlockStyle style)
    {
        return m_canvas.blockHeight(text, style, m_width);
    }

    void line(const QString& text, const FontRecord& face, double size, double gap)
    {
        const SpecimenCanvas::LineMetrics metrics = m_canvas.lineMetrics(face, size);
        // The baseline sits one ascent below the cursor; afterwards the cursor drops by descent
        // plus gap, so consecutive lines are spaced ascent + descent + gap apart.
        m_y -= metrics.ascent;
        m_canvas.drawLine(text, face, size, QPointF(m_margin, m_y), m_width);
        m_y -= metrics.descent + gap;
    }

    // How many of these lines would be set from the cursor, each begun only while the cursor stands above
    // the floor.
    qsizetype fittingLines(const QList<FontRecord>& faces, double size, double gap, double floor)
    {
        // Works on a copy of the cursor, so counting moves nothing on the page.
        double y = m_y;
        qsizetype count = 0;
        for (const FontRecord& face : faces) {
            // Only the start of a line is tested against the floor: a line begun just above it may
            // still reach below it.
            if (!(y > floor))
                break;
            const SpecimenCanvas::LineMetrics metrics = m_canvas.lineMetrics(face, size);
            y -= metrics.ascent + metrics.descent + gap;
            ++count;
        }
        return count;
    }

    // Fixed, whatever the cursor: 20 points below the bottom margin, 14 high.
    void footer(const QString& text)
    {
        // With a margin of 48 the footer's rectangle runs from y = 28 to y = 42, inside the bottom
        // margin.
        m_canvas.drawBlock(text, SpecimenCanvas::BlockStyle::footer, QRectF(m_margin, m_margin - 20, m_width, 14));
    }

private:
    SpecimenCanvas& m_canvas;
    double m_margin;
    double m_width;
    double m_y;
};

} // namespace

namespace SpecimenExporter {

Options optionsFor(const QString& sampleText)
{
    Options options;
    // An empty sample keeps the default text, so a page never has an empty sample line.
    if (!sampleText.isEmpty())
        options.sampleText = sampleText;
    return options;
}

OutputKind outputKind(const QString& path)
{
    // Taken from the file name alone, so a dot in a folder name is ignored: "Sheet.PNG" gives png,
    // "sheet" and "a.png.pdf" give pdf.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    return extension == QLatin1String("png") ? OutputKind::png : OutputKind::pdf;
}

QString proposedName(const QList<FontFamily>& families)
{
    if (families.isEmpty())
        return {};
    const QString name = families.size() == 1
        ? QCoreApplication::translate("SpecimenExporter", "%1 — spécimen").arg(families.first().name)
        : documentTitle(families);
    // kExtensionBytes keeps four bytes free for ".pdf" or ".png" within the name's length limit.
    return SafePath::fileName(name, kExtensionBytes);
}

QString documentTitle(const QList<FontFamily>& families)
{
    if (families.size() == 1)
        return families.first().name;
    return QCoreApplication::translate("SpecimenExporter", "Spécimen — %n familles", nullptr, int(families.size()));
}

QString metadataLine(const FontFamily& family)
{
    const FontRecord representative = family.representative();
    QStringList parts { FontClasses::label(representative.classification) };
    if (representative.foundry && !representative.foundry->isEmpty())
        parts.append(*representative.foundry);
    const int faceCount = static_cast<int>(family.faces.size());
    parts.append(QCoreApplication::translate("SpecimenExporter", "%n graisses", "", faceCount));
    quint64 mask = 0;
    for (const FontRecord& face : family.faces)
        mask |= face.scriptMask;
    if (const int languages = static_cast<int>(ScriptCoverage::languages(mask).size()); languages > 0)
        parts.append(QCoreApplication::translate("SpecimenExporter", "%n langues", "", languages));
    return parts.join(QStringLiteral("  ·  "));
}

void draw(const FontFamily& family, SpecimenCanvas& canvas, const Options& options)
{
    // An empty family draws nothing at all, footer included.
    if (family.faces.isEmpty())
        return;
    using Style = SpecimenCanvas::BlockStyle;
    const FontRecord representative = family.representative();
    const double margin = options.margin;
    PageLayout page(canvas, options);

    page.block(family.name, Style::familyName);
    page.moveDown(3);

    if (options.includeMetadata) {
        page.block(metadataLine(family), Style::metadata);
        page.moveDown(22);
    }

    // A face whose file no longer reads is never drawn in another font as if it were that face: it is
    // left out, and a line says why.
    const bool representativeReads = canvas.reads(representative);
    if (!representativeReads) {
        page.block(RecordFace::noLongerReadsText(representative), Style::metadata);
        page.moveDown(22);
    } else {
        // The sample is set at 30 points with 26 points below it before the next section.
        page.line(options.sampleText, representative, 30, 26);
    }

    // Without a readable representative there is no waterfall and no character set: only the note
    // written above stands for them.
    if (options.includeWaterfall && representativeReads) {
        page.block(QCoreApplication::translate("SpecimenExporter", "CASCADE"), Style::heading);
        page.moveDown(8);
        for (const double size : kWaterfallSizes) {
            if (!(page.cursor() > margin + 150))
                break;
            page.line(options.sampleText, representative, size, 6);
        }
        page.moveDown(16);
    }

    // The section needs the cursor above margin + 120 to begin; its four lines are then set
    // without further checks.
    if (options.includeAlphabet && representativeReads && page.cursor() > margin + 120) {
        page.block(QCoreApplication::translate("SpecimenExporter", "JEU DE CARACTÈRES"), Style::heading);
        page.moveDown(8);
        const auto& lines = characterSetLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            page.line(lines[i], representative, 15, i + 1 < lines.size() ? 3 : 20);
    }

    // At least two faces in the family are required, counted before unreadable ones are set aside.
    if (options.includeAllWeights && family.faces.size() >= 2) {
        // The header counts every style: the styles the page has no room for are counted below the
        // list, with the reason, so the sheet is never taken for the whole family.
        QList<FontRecord> faces;
        QList<FontRecord> unreadable;
        for (const FontRecord& face : family.sortedFaces())
            (canvas.reads(face) ? faces : unreadable).append(face);
        // Measured for the count of all readable styles before any line is set, so the second
        // counting pass can reserve room for the note.
        const double noteHeight = page.blockHeight(leftOutNote(faces.size()), Style::metadata);
        qsizetype shown = 0;
        if (page.cursor() > margin + 60) {
            page.block(QCoreApplication::translate("SpecimenExporter", "GRAISSES"), Style::heading);
            page.moveDown(8);
            // First pass stops at margin + 26; when not every style fits, the count is redone with
            // the floor raised by the note's height. With a margin of 48 and a note 11 high, the
            // floor goes from 74 to 85.
            shown = page.fittingLines(faces, kWeightSize, kWeightGap, margin + 26);
            if (shown < faces.size())
                shown = page.fittingLines(faces, kWeightSize, kWeightGap, margin + 26 + noteHeight);
            for (const FontRecord& face : faces.mid(0, shown)) {
                const QString style = face.style.isEmpty() ? QStringLiteral("Regular") : face.style;
                page.line(style + QStringLiteral(" — Hamburgefonstiv"), face, kWeightSize, kWeightGap);
            }
        }
        // The note is set only when styles were left out and it still fits above the bottom
        // margin; if the heading had no room, shown stays 0 and the note counts every readable
        // style.
        if (shown < faces.size() && page.cursor() - noteHeight >= margin)
            page.block(leftOutNote(faces.size() - shown), Style::metadata);
        // The representative's was said at the top.
        for (const FontRecord& face : std::as_const(unreadable)) {
            const QString text = RecordFace::noLongerReadsText(face);
            // Faces are matched by PostScript name; each note is set only while it fits above the
            // bottom margin, so later ones can be dropped silently.
            if (face.postScriptName != representative.postScriptName
                && page.cursor() - page.blockHeight(text, Style::metadata) >= margin)
                page.block(text, Style::metadata);
        }
    }

    // Set on every page, whatever sections were skipped.
    page.footer(representative.postScriptName);
}

namespace {

Written writeFile(const QString& path, const QByteArray& bytes)
{
    // AtomicFile reports a failure as an optional whose reason becomes the error text.
    if (const std::optional<AtomicFile::Failure> failure = AtomicFile::write(path, bytes))
        return Written::failure(failure->reason());
    return Written::success();
}

} // namespace

Written exportPDF(
    const QList<FontFamily>& families, const QString& path, const Options& options, const Progress& progress)
{
    if (families.isEmpty())
        return Written::failure(QCoreApplication::translate("SpecimenExporter", "aucune famille à exporter"));
    const auto cancelled = [&progress] { return progress.cancelled && progress.cancelled(); };
    // Checked before anything is drawn, so cancelling early costs nothing and leaves no file.
    if (cancelled())
        return Written::stopped();
    // Drawn in memory, then written whole: a failed or stopped export leaves the file that was there as it
    // was, and nothing beside it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    bool stopped = false;
    // Faces Qt does not read itself are lent to it from copies in memory, so the PDF embeds them as text;
    // given back once the writer, which embeds them as it finishes, is gone.
    PrivateFontCopies copies;
    {
        // The writer lives in this block so it finishes the document in the buffer before the
        // buffer is read and before the copies go away.
        QPdfWriter writer(&buffer);
        // ExactMatch keeps the page at the given size instead of the nearest standard one.
        writer.setPageSize(QPageSize(options.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // At 72 dots per inch one device unit is one point, which QtSpecimenCanvas requires.
        writer.setResolution(72);
        writer.setTitle(documentTitle(families));
        QPainter painter;
        if (painter.begin(&writer)) {
            FaceRenderer renderer;
            QtSpecimenCanvas canvas(painter, options.pageSize.height(), renderer, &copies);
            bool pageReady = true;
            const int total = static_cast<int>(families.size());
            // Stops on a cancel or when a new page cannot be started; each page after the first
            // begins with newPage.
            for (qsizetype i = 0; i < families.size() && pageReady; ++i) {
                if (cancelled()) {
                    stopped = true;
                    break;
                }
                if (i > 0)
                    pageReady = writer.newPage();
                if (pageReady)
                    draw(families.at(i), canvas, options);
                if (pageReady && progress.onPage)
                    progress.onPage(static_cast<int>(i) + 1, total);
            }
            // False also when newPage failed; if begin failed, drawn stays false and the export
            // fails below.
            drawn = painter.end() && pageReady;
        }
    }
    // A cancel is reported as stopped even though the painter may have ended badly, and nothing is
    // written either way.
    if (stopped)
        return Written::stopped();
    if (!drawn)
        return Written::failure(
            QCoreApplication::translate("SpecimenExporter", "le document PDF n'a pas pu être dessiné"));
    return writeFile(path, buffer.data());
}

Written exportPNG(const FontFamily& family, const QString& path, const Options& options)
{
    // Two pixels per point, fractions dropped: an A4 page of 595 × 842 points becomes 1190 × 1684
    // pixels.
    const QSize size(static_cast<int>(std::trunc(options.pageSize.width() * 2)),
        static_cast<int>(std::trunc(options.pageSize.height() * 2)));
    QImage image(size, QImage::Format_RGBA8888_Premultiplied);
    // A null image means it could not be allocated, which is reported as lack of memory.
    if (image.isNull())
        return Written::failure(QCoreApplication::translate("SpecimenExporter", "mémoire insuffisante pour l'image"));
    image.fill(Qt::white);
    // 2835 dots per metre is 72 dots per inch, matching the PDF page's resolution.
    image.setDotsPerMeterX(kPngDotsPerMeter);
    image.setDotsPerMeterY(kPngDotsPerMeter);
    {
        // The painter is ended when this block closes, before the image is encoded.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Scaling the painter doubles everything the canvas draws in points, text and images
        // alike.
        painter.scale(2, 2);
        FaceRenderer renderer;
        // No private copies are given, so a face Qt does not read from its own folders is drawn as
        // outlines on a PNG.
        QtSpecimenCanvas canvas(painter, options.pageSize.height(), renderer);
        draw(family, canvas, options);
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Encoded into memory first, so a failed encode leaves any existing file untouched.
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return Written::failure(writer.errorString());
    return writeFile(path, buffer.data());
}

Written exportTo(
    const QList<FontFamily>& families, const QString& path, const Options& options, const Progress& progress)
{
    if (families.isEmpty())
        return Written::failure(QCoreApplication::translate("SpecimenExporter", "aucune famille à exporter"));
    // Any path not ending in "png" gets a PDF of every family, with progress passed through.
    if (outputKind(path) != OutputKind::png)
        return exportPDF(families, path, options, progress);
    if (progress.cancelled && progress.cancelled())
        return Written::stopped();
    // Only the first family is drawn on a PNG; cancellation is asked once, before it, and onPage
    // reports 1 of 1 only on success.
    Written written = exportPNG(families.first(), path, options);
    if (written && progress.onPage)
        progress.onPage(1, 1);
    return written;
}

} // namespace SpecimenExporter

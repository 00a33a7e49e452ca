// Specimen sheets of the fonts installed on this machine (the Debian font set `make bench` installs):
//
//   1. 100 families, spread over the alphabetical family list, drawn page by page on a PDF writer as
//      exportPDF draws them, their faces opened for the first time: milliseconds per page (median and
//      max) and the share of face lines set as text (the rest are outlines, images, or the default font
//      for faces that cannot be opened);
//   2. the same families written to one PDF by exportPDF: total wall time and file size;
//   3. the first family to PNG by exportPNG, which runs on the main thread.
// Targets: at most 25 ms per page (median); the PNG at most 400 ms.
#include "BenchSupport.h"
#include "core/FontIndexer.h"
#include "export/QtSpecimenCanvas.h"
#include "export/SpecimenExporter.h"
#include "platform/FontSystem.h"
#include "render/FaceRenderer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <vector>

namespace {

constexpr int kFamilies = 100;
constexpr double kPageTargetMs = 25;
constexpr double kPngTargetMs = 400;

double ms(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

const char* verdict(double value, double target)
{
    return value <= target ? "met" : "missed";
}

QList<FontFamily> spreadFamilies()
{
    const QList<FontRecord> records
        = FontIndexer::buildIndexFrom(FontIndexer::availableDescriptors(true), [](FontIndexer::Progress) {});
    const QList<FontFamily> all = FontIndexer::groupIntoFamilies(records);
    QList<FontFamily> picked;
    if (all.isEmpty())
        return picked;
    const int count = std::min<int>(kFamilies, static_cast<int>(all.size()));
    for (int i = 0; i < count; ++i)
        picked.append(all.at(static_cast<qsizetype>(i) * all.size() / count));
    return picked;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("SpecimenExportBench: no temporary folder, nothing measured\n");
        return 1;
    }
    const QList<FontFamily> families = spreadFamilies();
    if (families.isEmpty()) {
        std::printf("SpecimenExportBench: no fonts installed, nothing measured\n");
        return 1;
    }
    qsizetype faces = 0;
    for (const FontFamily& family : families)
        faces += family.faces.size();
    const SpecimenExporter::Options options = SpecimenExporter::optionsFor(QString());

    // Warm-up: the PDF engine and the system fonts, as after the first export of a session. The families'
    // faces stay cold for the page-by-page pass, which goes first.
    SpecimenExporter::exportPDF(families.mid(0, 1), scratch.filePath(QStringLiteral("warm.pdf")), options);

    std::vector<double> pageMs;
    std::array<int, 4> lines {};
    double endMs = 0;
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(options.pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        FaceRenderer renderer;
        QtSpecimenCanvas canvas(painter, options.pageSize.height(), renderer);
        for (qsizetype i = 0; i < families.size(); ++i) {
            QElapsedTimer page;
            page.start();
            if (i > 0)
                writer.newPage();
            SpecimenExporter::draw(families.at(i), canvas, options);
            pageMs.push_back(ms(page));
        }
        QElapsedTimer end;
        end.start();
        painter.end();
        endMs = ms(end);
        using Kind = QtSpecimenCanvas::LineKind;
        for (const Kind kind : { Kind::text, Kind::outline, Kind::image, Kind::substitute })
            lines[static_cast<std::size_t>(kind)] = canvas.lineCount(kind);
    }
    const QString pdf = scratch.filePath(QStringLiteral("specimen.pdf"));
    QElapsedTimer total;
    total.start();
    const bool written = bool(SpecimenExporter::exportPDF(families, pdf, options));
    const double totalMs = ms(total);

    const int allLines = lines[0] + lines[1] + lines[2] + lines[3];

    const QString png = scratch.filePath(QStringLiteral("specimen.png"));
    std::vector<double> pngMs;
    bool pngWritten = true;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        pngWritten = SpecimenExporter::exportPNG(families.first(), png, options) && pngWritten;
        pngMs.push_back(ms(timer));
    }

    const double median = percentile(pageMs, 0.5);
    std::printf("SpecimenExportBench: %lld families, %lld faces, fonts under /usr/share/fonts\n",
        static_cast<long long>(families.size()), static_cast<long long>(faces));
    std::printf("  PDF written                 %s, %.0f KiB\n", written ? "yes" : "NO", QFileInfo(pdf).size() / 1024.0);
    std::printf("  exportPDF total             %.0f ms (%.1f ms per page)\n", totalMs, totalMs / families.size());
    std::printf("  per page, median            %.1f ms   target <= %.0f ms: %s\n", median, kPageTargetMs,
        verdict(median, kPageTargetMs));
    std::printf("  per page, max               %.1f ms\n", percentile(pageMs, 1.0));
    std::printf("  closing the document        %.0f ms (fonts embedded)\n", endMs);
    std::printf("  face lines                  %d: %.0f %% text, %.0f %% outlines, %.0f %% images, %.0f %% default "
                "font\n",
        allLines, 100.0 * lines[0] / std::max(1, allLines), 100.0 * lines[1] / std::max(1, allLines),
        100.0 * lines[2] / std::max(1, allLines), 100.0 * lines[3] / std::max(1, allLines));
    const double pngMedian = percentile(pngMs, 0.5);
    std::printf("  PNG of the first family     %s, %.0f ms (median of 3, first %.0f ms)   target <= %.0f ms: %s\n",
        pngWritten ? "written" : "NOT written", pngMedian, pngMs.front(), kPngTargetMs,
        verdict(pngMedian, kPngTargetMs));
    return 0;
}

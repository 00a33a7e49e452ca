// The glyph map of Noto Sans CJK (65,535 glyphs, 44,810 mapped characters), measured the way the program
// runs it: the scan on a worker thread, the sheet offscreen with its own render queue, glyphs rendered off
// the main thread.
//
// Prints: the scan (first, with the file's faces read by the resolver, and again; target under 30 ms),
// the time from the list's arrival to every visible cell drawn (target under 150 ms), the main thread's
// time per frame scrolling the 6000 cells top to bottom at 60 Hz at cell sizes 30 and 84 (p99 target under
// 16 ms) with the cells realised, and the main thread's time per slider step re-laying the grid (target
// under 16 ms). Nothing of the user's is read or written.
#include "BenchSupport.h"
#include "core/GlyphMapScan.h"
#include "platform/FontFace.h"
#include "render/FaceRenderer.h"
#include "ui/inspector/GlyphMapView.h"
#include "ui/panes/VirtualItemView.h"
#include "ui/widgets/DoubleSlider.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QThread>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr auto kFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr qint64 kFrameNs = 16'666'667;

const char* verdict(bool met)
{
    return met ? "met" : "missed";
}

void pace(qint64 spentNs)
{
    if (spentNs < kFrameNs)
        QThread::usleep(static_cast<unsigned long>((kFrameNs - spentNs) / 1000));
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

void scroll(GlyphMapView& sheet, double cellSize)
{
    sheet.setCellSize(cellSize);
    QCoreApplication::processEvents();
    VirtualItemView& grid = *sheet.grid();
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(0);
    waitFor([&] { return sheet.cellsDrawn(); });
    std::vector<double> cpu;
    int maxRealised = 0;
    const int step = std::max(1, grid.viewport()->height() / 12);
    for (int value = 0; value <= bar->maximum(); value += step) {
        QElapsedTimer frame;
        frame.start();
        const double cpuStart = threadCpuMs();
        bar->setValue(value);
        QCoreApplication::processEvents();
        cpu.push_back(threadCpuMs() - cpuStart);
        maxRealised = std::max(maxRealised, grid.realisedCount());
        pace(frame.nsecsElapsed());
    }
    const double p99 = percentile(cpu, 0.99);
    std::printf("cell size %.0f: %d columns, %zu frames of %d px at 60 Hz, main thread per frame: CPU median "
                "%.2f ms, p99 %.2f ms (target < 16: %s), max %.2f ms; cells realised at most %d (viewport %d x %d)\n",
        cellSize, grid.columnCount(), cpu.size(), step, percentile(cpu, 0.5), p99, verdict(p99 < 16),
        *std::max_element(cpu.begin(), cpu.end()), maxRealised, grid.viewport()->width(), grid.viewport()->height());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFile::exists(QLatin1String(kFile))) {
        std::printf("Noto Sans CJK is not installed (%s): nothing measured\n", kFile);
        return 1;
    }

    FontRecord record;
    record.filePath = QLatin1String(kFile);
    {
        const std::optional<FontFace> face = FontFace::open({ record.filePath, 0 });
        if (!face) {
            std::printf("cannot open %s\n", kFile);
            return 1;
        }
        record.postScriptName = QString::fromLatin1(FT_Get_Postscript_Name(face->handle()));
        record.family = QStringLiteral("Noto Sans CJK JP");
        record.glyphCount = face->glyphCount();
        std::printf("%s: %lld glyphs, %lld mapped characters\n", qPrintable(record.postScriptName),
            static_cast<long long>(record.glyphCount), static_cast<long long>(face->characterSet().size()));
    }

    // The scan, first with the resolver reading the collection's faces, then as every later opening.
    std::vector<double> scans;
    GlyphMapScan::Result result;
    for (int i = 0; i < 21; ++i) {
        QElapsedTimer clock;
        clock.start();
        result = GlyphMapScan::scan(record);
        scans.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double first = scans.front();
    scans.erase(scans.begin());
    const double median = percentile(scans, 0.5);
    std::printf("scan: %lld characters listed; first %.1f ms, then median %.1f ms, max %.1f ms (target < 30: %s)\n",
        static_cast<long long>(result.characters.size()), first, median, *std::max_element(scans.begin(), scans.end()),
        verdict(std::max(first, median) < 30));

    FaceRenderer renderer;
    GlyphMapView sheet(record, renderer);
    sheet.show();
    QElapsedTimer arrival;
    QObject::connect(&sheet, &GlyphMapView::loadingChanged, [&] { arrival.start(); });
    if (!waitFor([&] { return !sheet.loading(); })) {
        std::printf("the list never arrived\n");
        return 1;
    }
    waitFor([&] { return sheet.cellsDrawn(); });
    const double drawnMs = arrival.nsecsElapsed() / 1e6;
    std::printf("header: \"%s\"\n", qPrintable(sheet.countLabel()->text()));
    std::printf("list arrival to every visible cell drawn: %.1f ms (target < 150: %s); %d cells realised\n", drawnMs,
        verdict(drawnMs < 150), sheet.grid()->realisedCount());

    scroll(sheet, 30);
    scroll(sheet, 84);

    // The slider dragged from one end to the other and back, one step per frame.
    sheet.grid()->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> relayout;
    for (int pass = 0; pass < 2; ++pass) {
        for (int step = 0; step <= DoubleSlider::kSteps; step += 20) {
            const int position = pass == 0 ? step : DoubleSlider::kSteps - step;
            QElapsedTimer frame;
            frame.start();
            const double cpuStart = threadCpuMs();
            sheet.slider()->setValue(position);
            QCoreApplication::processEvents();
            relayout.push_back(threadCpuMs() - cpuStart);
            pace(frame.nsecsElapsed());
        }
    }
    const double relayoutP99 = percentile(relayout, 0.99);
    std::printf("slider: %zu steps, main thread per step: CPU median %.2f ms, p99 %.2f ms (target < 16: %s), "
                "max %.2f ms\n",
        relayout.size(), percentile(relayout, 0.5), relayoutP99, verdict(relayoutP99 < 16),
        *std::max_element(relayout.begin(), relayout.end()));
    std::printf("resident memory %.0f MB, cached samples %.1f MB (%d)\n", residentMegabytes(),
        renderer.cachedBytes() / 1048576.0, renderer.cachedSampleCount());
    return 0;
}

// Identification over the fonts installed on this machine (the Debian font set `make bench` installs).
//
//   1. reading: Tesseract on a word drawn at 64 px, after the engine has started (target: under 1 s);
//   2. matching one reading against every face, on one thread and on the identification pool
//      (targets on 8 cores: under 5 s on the pool, at least 5 times faster than one thread);
//   3. accuracy: "Bonjour" drawn by the face renderer in the regular face of 30 Latin families spread over
//      the library, read by Tesseract and matched against every face; how often the family comes first,
//      and among the first three (target: top-3 at least 80 %).
// fontconfig's cache goes to a throw-away folder; the user's own cache is never touched.
#include "core/FontFamily.h"
#include "core/FontIndexer.h"
#include "core/ScriptCoverage.h"
#include "platform/PostScriptResolver.h"
#include "platform/TesseractRecognizer.h"
#include "platform/WorkPools.h"
#include "render/FaceRenderer.h"
#include "similarity/ImageIdentify.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

namespace {

const QString kWord = QStringLiteral("Bonjour");
constexpr int kAccuracyFamilies = 30;

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// The word in the face, black on a white page with a margin, as a screenshot would hold it.
QImage page(FaceRenderer& renderer, const FontRecord& face)
{
    FaceRenderer::Request request;
    request.postScriptName = face.postScriptName;
    request.text = kWord;
    request.pixelSize = 64;
    const FaceRenderer::Sample sample = renderer.render(request);
    if (sample.isNull() || sample.metrics.usedFallback)
        return {};
    QImage image(sample.image.width() + 120, sample.image.height() + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(60, 40, sample.image);
    return image;
}

// The representative face of Latin text families, spread evenly over the names. Families made for another
// script are left out: the CJK families share one Latin design between their regional variants, which no
// comparison of shapes can tell apart.
QList<FontRecord> accuracyFaces(const QList<FontRecord>& records)
{
    const quint64 latin = ScriptCoverage::bit(QStringLiteral("latin")).value_or(1);
    quint64 otherScripts = 0;
    for (const char* id :
        { "arabic", "hebrew", "devanagari", "thai", "japanese", "korean", "chinese", "tamil", "bengali", "gujarati",
            "telugu", "kannada", "malayalam", "gurmukhi", "sinhala", "oriya", "myanmar", "lao", "khmer" })
        otherScripts |= ScriptCoverage::bit(QString::fromLatin1(id)).value_or(0);
    QList<FontRecord> eligible;
    for (const FontFamily& family : FontIndexer::groupIntoFamilies(records)) {
        const FontRecord face = family.representative();
        if ((face.scriptMask & latin) && !(face.scriptMask & otherScripts) && !face.isItalic && !face.isColor
            && !face.isMonospace && face.classification != FontClass::decorative
            && face.classification != FontClass::unknown)
            eligible.append(face);
    }
    std::sort(
        eligible.begin(), eligible.end(), [](const FontRecord& a, const FontRecord& b) { return a.family < b.family; });
    const qsizetype count = std::min<qsizetype>(kAccuracyFamilies, eligible.size());
    QList<FontRecord> chosen;
    for (qsizetype i = 0; i < count; ++i)
        chosen.append(eligible.at(i * eligible.size() / count));
    return chosen;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir cache;
    if (!cache.isValid()) {
        std::printf("IdentifyBench: no temporary folder, nothing measured\n");
        return 1;
    }
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QList<FontRecord> records = FontIndexer::buildIndex();
    QList<std::shared_ptr<const FontSource>> candidates;
    for (const FontRecord& record : records)
        candidates.append(std::make_shared<const FontSource>(record));
    FaceRenderer renderer;
    renderer.setResolver([](const QString& name) { return PostScriptResolver::shared().resolve(name); });
    std::printf("IdentifyBench: %lld faces, %d threads\n", qint64(records.size()), QThread::idealThreadCount());
    if (records.size() < 2000)
        std::printf("  (fewer faces than the benchmark font set holds: `make bench-deps` installs it)\n");

    // 1. Reading.
    const QList<FontRecord> faces = accuracyFaces(records);
    if (faces.isEmpty()) {
        std::printf("  no Latin text family found, nothing measured\n");
        return 1;
    }
    const QImage sample = page(renderer, faces.first());
    TesseractRecognizer& recognizer = TesseractRecognizer::shared();
    QElapsedTimer clock;
    clock.start();
    const ImageIdentify::ReadResult first = ImageIdentify::read(sample, recognizer);
    const double startup = seconds(clock);
    std::vector<double> reads;
    for (int i = 0; i < 5; ++i) {
        clock.restart();
        ImageIdentify::read(sample, recognizer);
        reads.push_back(seconds(clock));
    }
    const double read = percentile(reads, 0.5);
    std::printf(
        "  read         first (engine start) %.3f s, then median of 5 %.3f s, word \"%s\" (target under 1 s: %s)\n",
        startup, read, first.reading ? qPrintable(first.reading->word) : "-", read < 1.0 ? "met" : "missed");
    if (!first.reading) {
        std::printf("  nothing read: %s\n", qPrintable(first.errorText));
        return 1;
    }

    // 2. Matching.
    QThreadPool single;
    single.setMaxThreadCount(1);
    clock.restart();
    const QList<ImageIdentify::Match> one = ImageIdentify::match(*first.reading, candidates, 12, {}, &single);
    const double oneThread = seconds(clock);
    std::vector<double> pooled;
    for (int i = 0; i < 3; ++i) {
        clock.restart();
        ImageIdentify::match(*first.reading, candidates, 12);
        pooled.push_back(seconds(clock));
    }
    const double pool = percentile(pooled, 0.5);
    // How many cores the machine actually gave the pool: its CPU time over its wall time.
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    clock.restart();
    ImageIdentify::match(*first.reading, candidates, 12);
    const double wall = seconds(clock);
    rusage after {};
    getrusage(RUSAGE_SELF, &after);
    const auto cpu = [](const rusage& usage) {
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    const double coresUsed = (cpu(after) - cpu(before)) / wall;
    std::printf("  match        one thread %.3f s, pool (%d threads) median of 3 %.3f s: %.1fx\n", oneThread,
        WorkPools::identification().maxThreadCount(), pool, oneThread / pool);
    std::printf("               cores the machine gave the pool: %.1f of %d\n", coresUsed, QThread::idealThreadCount());
    std::printf("               target under 5 s: %s; at least 5x: %s\n", pool < 5.0 ? "met" : "missed",
        oneThread / pool >= 5.0 ? "met" : "missed");

    // 3. Accuracy.
    int top1 = 0;
    int top3 = 0;
    int misread = 0;
    for (const FontRecord& face : faces) {
        const QImage image = page(renderer, face);
        const ImageIdentify::ReadResult result = ImageIdentify::read(image, recognizer);
        if (!result.reading) {
            ++misread;
            std::printf("    %-32s not read\n", qPrintable(face.family));
            continue;
        }
        if (result.reading->word != kWord)
            ++misread;
        const QList<ImageIdentify::Match> matches = ImageIdentify::match(*result.reading, candidates, 3);
        int rank = 0;
        for (qsizetype i = 0; i < matches.size(); ++i) {
            if (matches.at(i).source->family() == face.family) {
                rank = int(i) + 1;
                break;
            }
        }
        top1 += rank == 1;
        top3 += rank >= 1;
        std::printf("    %-32s read \"%s\", %s\n", qPrintable(face.family), qPrintable(result.reading->word),
            rank ? qPrintable(QStringLiteral("rank %1").arg(rank))
                 : qPrintable(QStringLiteral("not in the top 3 (first: %1)")
                                  .arg(matches.isEmpty() ? QString() : matches.first().source->family())));
    }
    const double count = faces.size();
    std::printf(
        "  accuracy     %lld families: top-1 %.0f %%, top-3 %.0f %%, word misread %d (target top-3 >= 80 %%: %s)\n",
        qint64(faces.size()), 100.0 * top1 / count, 100.0 * top3 / count, misread,
        top3 / count >= 0.8 ? "met" : "missed");
    return 0;
}

// Reading the Google Fonts catalogue: parsing a synthetic metadata document of 2,000 families shaped like
// Google's (about 2.5 MB), writing the catalogue cache and reading it back. Medians of several runs.
// Targets: parse under 60 ms, cache read under 40 ms; the cache write (off the main thread) has none.
#include "google/GoogleFontsCatalog.h"

#include "BenchSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Number of synthetic families in the document; main's exit status also requires the parsed
// catalogue to hold exactly this many.
constexpr int kFamilies = 2000;
// Each timed step runs this many times and reports the median of those runs.
constexpr int kRuns = 21;

// Builds the whole metadata document in memory, prepending the ")]}'" line before the compact
// JSON, so the parse is timed with that leading line in place.
QByteArray syntheticMetadata()
{
    const QStringList categories { "Sans Serif", "Serif", "Display", "Handwriting", "Monospace" };
    const QStringList subsets { "cyrillic", "cyrillic-ext", "greek", "greek-ext", "latin", "latin-ext", "vietnamese",
        "hebrew", "math", "symbols", "menu" };
    QJsonArray families;
    for (int i = 0; i < kFamilies; ++i) {
        QJsonObject fonts;
        // Weights run from 3 to 9 per family. For example, i = 5 gives 8 weights keyed "100" to
        // "800", each with an "i" twin, so 16 entries. i = 4 gives 7 entries and no italics, but
        // one wght axis.
        const int weights = 3 + i % 7;
        for (int w = 0; w < weights; ++w) {
            const QJsonObject style { { "thickness", 3 + w % 5 }, { "slant", 1 }, { "width", 6 },
                { "lineHeight", 1.2 } };
            fonts.insert(QString::number(100 + w * 100), style);
            if (i % 4 != 0)
                fonts.insert(QString::number(100 + w * 100) + QLatin1Char('i'), style);
        }
        QJsonArray axes;
        if (i % 4 == 0)
            axes.append(
                QJsonObject { { "tag", "wght" }, { "min", 100.0 }, { "max", 900.0 }, { "defaultValue", 400.0 } });
        QJsonArray familySubsets;
        // Takes the first (i % 11) + 1 subsets, so between 1 and 11. For example, i = 13 gives
        // cyrillic, cyrillic-ext and greek.
        for (int s = 0; s <= i % subsets.size(); ++s)
            familySubsets.append(subsets.at(s));
        // Because 7919 shares no factor with 2000, trending runs through every value from 1 to
        // 2000 exactly once across the families.
        families.append(QJsonObject {
            { "family", QStringLiteral("Synthetic Family %1").arg(i) },
            { "displayName", i % 10 == 0 ? QJsonValue(QStringLiteral("Synthetic Display %1").arg(i)) : QJsonValue() },
            { "category", categories.at(i % categories.size()) },
            { "stroke", "Sans Serif" },
            { "classifications", QJsonArray { "display" } },
            { "size", 40000 + i },
            { "subsets", familySubsets },
            { "fonts", fonts },
            { "axes", axes },
            { "designers",
                QJsonArray { QStringLiteral("Designer %1").arg(i % 300), QStringLiteral("Studio %1").arg(i % 40) } },
            { "lastModified", "2024-05-02" },
            { "dateAdded", "2019-10-17" },
            { "popularity", i + 1 },
            { "trending", (i * 7919) % kFamilies + 1 },
            { "defaultSort", i + 1 },
            { "androidFragment", QJsonValue() },
            { "isNoto", i % 20 == 0 },
            { "colorCapabilities", QJsonArray {} },
            { "primaryScript", "" },
            { "primaryLanguage", "" },
            { "isOpenSource", true },
            { "isBrandFont", false },
        });
    }
    const QJsonObject document { { "axisRegistry", QJsonArray {} }, { "familyMetadataList", families },
        { "promotedScript", QJsonValue() } };
    return ")]}'\n" + QJsonDocument(document).toJson(QJsonDocument::Compact);
}

// Stops at the first failed run and returns -1, which report then prints as missed.
double medianMs(const std::function<bool()>& run)
{
    std::vector<double> times;
    QElapsedTimer timer;
    for (int i = 0; i < kRuns; ++i) {
        timer.start();
        if (!run())
            return -1;
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return percentile(times, 0.5);
}

// A target of 0 means none; a negative time never counts as met.
void report(const char* what, double ms, double target)
{
    if (target > 0)
        std::printf(
            "%-28s %8.1f ms   target < %.0f ms   %s\n", what, ms, target, ms >= 0 && ms < target ? "met" : "missed");
    else
        std::printf("%-28s %8.1f ms   (no target)\n", what, ms);
}

} // namespace

int main()
{
    // The cache goes to a throw-away data folder, never the user's.
    QTemporaryDir home;
    // Must be set before the first cacheFilePath call, which every later step depends on.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    const QByteArray document = syntheticMetadata();
    std::printf("metadata document            %8.2f MB, %d families\n", document.size() / 1e6, kFamilies);

    QList<GoogleFontFamily> families;
    // Each run overwrites families with its parse; the write and read steps below use the result,
    // so parsing has to come first.
    const double parse = medianMs([&] {
        std::optional<QList<GoogleFontFamily>> parsed = GoogleFontsCatalog::parseCatalog(document);
        if (!parsed)
            return false;
        families = std::move(*parsed);
        return true;
    });
    const double write = medianMs([&] {
        // QSaveFile only reaches the final path on commit, so a failed write or commit fails the
        // run instead of leaving a partial cache behind.
        QDir().mkpath(QFileInfo(GoogleFontsCatalog::cacheFilePath()).path());
        QSaveFile file(GoogleFontsCatalog::cacheFilePath());
        return file.open(QIODevice::WriteOnly) && file.write(GoogleFontsCatalog::encodeCache(families)) > 0
            && file.commit();
    });
    // Builds up over every read run, so a single mismatch between the cache and the parse marks
    // the whole read as wrong.
    bool same = true;
    const double read = medianMs([&] {
        const std::optional<QList<GoogleFontFamily>> cached = GoogleFontsCatalog::readCache();
        same = same && cached && *cached == families;
        return cached.has_value();
    });

    report("parse (median)", parse, 60);
    report("cache write (median)", write, 0);
    report("cache read (median)", read, 40);
    std::printf("cache file                   %8.2f MB\n", QFileInfo(GoogleFontsCatalog::cacheFilePath()).size() / 1e6);
    // Returns 0 only when the parse yielded all the families and every cache read matched them;
    // the timing targets do not affect the status.
    return families.size() == kFamilies && same ? 0 : 1;
}

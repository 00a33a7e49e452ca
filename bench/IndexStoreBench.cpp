// Saving and loading a synthetic 50,000-face library through the index store, in a temporary folder.
// Target: under 1 s for each.
#include "core/FontIndexStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Builds count records in families of eight: i / 8 picks the family and i % 8 the style, so i = 13
// gives "Synthetic Family 1", "Style 5" and PostScript name SyntheticFamily1-Style5. Almost every
// field varies with i, so a round trip that dropped or mixed up a column would show in the final
// comparison.
QList<FontRecord> syntheticLibrary(int count)
{
    QList<FontRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        FontRecord face;
        const QString family = QStringLiteral("Synthetic Family %1").arg(i / 8);
        face.postScriptName = QStringLiteral("SyntheticFamily%1-Style%2").arg(i / 8).arg(i % 8);
        face.family = family;
        face.style = QStringLiteral("Style %1").arg(i % 8);
        face.filePath = QStringLiteral("/usr/share/fonts/synthetic/%1.otf").arg(face.postScriptName);
        face.mtime = 1700000000.0 + i;
        face.fileSize = 40000 + i;
        // Spans -0.4 to 0.475 in steps of 0.125: style 0 gives -0.4, style 7 gives 0.475.
        face.weight = (i % 8) / 8.0 - 0.4;
        face.symbolicTraits = quint32(i);
        face.isItalic = i % 2;
        face.xHeightRatio = 0.5;
        face.capHeightRatio = 0.7;
        face.glyphCount = 300 + i % 1000;
        face.classification = FontClass(i % 8);
        // The product is taken in 64 bits and stays far below 2^64 for 50,000 records, so masks
        // differ from record to record without overflow.
        face.scriptMask = quint64(i) * 2654435761u;
        face.version = QStringLiteral("Version 1.%1").arg(i % 100);
        face.foundry = QStringLiteral("Fonderie %1").arg(i % 50);
        face.copyrightNotice
            = QStringLiteral("Copyright %1 Synthetic Foundry. All rights reserved.").arg(2000 + i % 25);
        face.fsType = quint16(i % 16);
        records.append(face);
    }
    return records;
}

} // namespace

int main()
{
    constexpr int kFaces = 50000;
    QTemporaryDir folder;
    FontIndexStore::StoreError error;
    // The database lives in the temporary folder, which is removed when folder goes out of scope
    // at the end of main.
    const auto store = FontIndexStore::open(folder.filePath(QStringLiteral("index.sqlite")), &error);
    if (!store) {
        std::fprintf(stderr, "%s\n", qPrintable(error.description()));
        return 1;
    }
    const QList<FontRecord> records = syntheticLibrary(kFaces);

    QElapsedTimer timer;
    timer.start();
    // Only the save is inside this timing; building the records happened before the timer started.
    if (const auto saveError = store->replaceAll(records)) {
        std::fprintf(stderr, "%s\n", qPrintable(saveError->description()));
        return 1;
    }
    const double saveSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    const QList<FontRecord> loaded = store->loadAll();
    const double loadSeconds = timer.nsecsElapsed() / 1e9;

    std::printf(
        "records %lld\nsave %.3f s\nload %.3f s\n", static_cast<long long>(loaded.size()), saveSeconds, loadSeconds);
    // The exit code also checks the round trip: QList equality compares element by element in
    // order, so the load must return every record equal and in the order saved.
    return loaded == records ? 0 : 1;
}

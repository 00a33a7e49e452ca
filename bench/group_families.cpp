// Grouping the loaded records into sorted families runs at every start-up and record-list change:
// 50,000 faces, from a few faces per family up to one family per face.
#include "core/FontFamily.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

QList<FontRecord> syntheticRecords(int count, int facesPerFamily)
{
    QList<FontRecord> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        FontRecord r;
        // Interleaved, so that a family's faces are scattered through the list as an index returns them.
        const int family = i % (count / facesPerFamily);
        r.family = QStringLiteral("Family %1 Sans").arg(family);
        r.postScriptName = QStringLiteral("Family%1-Face%2").arg(QString::number(family), QString::number(i));
        records.append(r);
    }
    return records;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int facesPerFamily : { 1, 5, 20 }) {
        const QList<FontRecord> records = syntheticRecords(50000, facesPerFamily);
        qint64 best = -1;
        qsizetype families = 0;
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            families = FontIndexer::groupIntoFamilies(records).size();
            const qint64 elapsed = timer.nsecsElapsed();
            if (best < 0 || elapsed < best)
                best = elapsed;
        }
        std::printf("groupIntoFamilies: 50000 faces, %lld families: %.1f ms (best of 5)\n",
            static_cast<long long>(families), best / 1e6);
    }
    return 0;
}

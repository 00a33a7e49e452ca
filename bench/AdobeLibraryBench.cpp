// Reading Creative Cloud's font list. Prints the median load() of a synthetic list of 20,000 fonts in
// 4,000 families beside a cache folder of 20,000 names (target under 250 ms), then, for lists no one
// should write (an entity bomb, a 64 MB list, a million nested elements, a million nested fonts), the
// time of one load and the peak memory of a process that does nothing else (targets under 1 s and under
// 200 MB each). Every file lives in a temporary folder; nothing of the user's is read.
#include "adobe/AdobeFontsLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <cstdio>
#include <vector>

namespace {

constexpr int kFonts = 20000;
constexpr int kFamilies = 4000;
constexpr int kRuns = 15;
constexpr auto kChildOption = "--load-once";

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

bool writeList(const QString& folder, const QByteArray& xml)
{
    QDir().mkpath(folder + QStringLiteral("/.c"));
    QFile file(AdobeFontsLibrary::entitlementsPath(folder));
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

QByteArray fontElement(int index, const QByteArray& familyName, bool active)
{
    const QByteArray slug = familyName.toLower().replace(' ', '-');
    return "<font><properties><id>" + QByteArray::number(100000 + index) + "</id><familyName>" + familyName
        + "</familyName><variationName>Style " + QByteArray::number(index % 9) + "</variationName><fullName>"
        + familyName + " Style " + QByteArray::number(index % 9)
        + "</fullName><familyURL>https://fonts.adobe.com/fonts/" + slug + "</familyURL><installState>"
        + (active ? "OS" : "") + "</installState></properties></font>\n";
}

// Family names made of two random syllable words and a number, so the sort has real work to do.
QList<QByteArray> familyNames(int count)
{
    static const char* syllables[] = { "ga", "ra", "mon", "mi", "ni", "on", "fu", "tu", "ra", "bo", "do", "ni", "é",
        "clat", "ser", "if", "sa", "ns" };
    QRandomGenerator random(7);
    QList<QByteArray> names;
    for (int i = 0; i < count; ++i) {
        QByteArray name;
        for (int word = 0; word < 2; ++word) {
            QByteArray w;
            for (int s = 0; s < 3; ++s)
                w += syllables[random.bounded(int(std::size(syllables)))];
            w[0] = QChar::toUpper(w[0]);
            name += (word ? " " : "") + w;
        }
        names.append(name + " " + QByteArray::number(i % 50));
    }
    return names;
}

QByteArray syntheticList(int fonts, const QList<QByteArray>& families)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<typekitSyncState><fonts>\n";
    for (int i = 0; i < fonts; ++i)
        xml += fontElement(i, families.at(i % families.size()), i % 3 == 0);
    return xml + "</fonts></typekitSyncState>\n";
}

// The peak resident memory of this process image, in KiB. Unlike the resource usage's maximum, which a
// child process inherits from its parent at fork, this counts only what this program touched.
long highWaterMarkKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// One load, in a process of its own so that its peak memory is its own: prints milliseconds, the peak
// resident memory in KiB and whether it loaded.
int loadOnce(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    const AdobeFontsLibrary::State state = AdobeFontsLibrary::load(folder);
    const double elapsed = milliseconds(timer);
    std::printf("%.3f %ld %d %lld\n", elapsed, highWaterMarkKiB(), state.isLoaded() ? 1 : 0,
        static_cast<long long>(state.families().size()));
    return 0;
}

struct Hostile {
    const char* name;
    QByteArray xml;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String(kChildOption))
        return loadOnce(arguments.at(2));

    QTemporaryDir root;
    if (!root.isValid()) {
        std::printf("AdobeLibraryBench: no temporary folder, nothing measured\n");
        return 1;
    }

    // The synthetic library, measured in this process.
    const QString folder = root.filePath(QStringLiteral("livetype"));
    if (!writeList(folder, syntheticList(kFonts, familyNames(kFamilies)))) {
        std::printf("AdobeLibraryBench: cannot write the list, nothing measured\n");
        return 1;
    }
    const QString cache = AdobeFontsLibrary::cacheFolder(folder);
    QDir().mkpath(cache);
    for (int i = 0; i < kFonts; ++i)
        QFile(cache + QStringLiteral("/.%1.otf").arg(100000 + i)).open(QIODevice::WriteOnly);

    std::vector<double> times;
    qsizetype families = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        const AdobeFontsLibrary::State state = AdobeFontsLibrary::load(folder);
        times.push_back(milliseconds(timer));
        families = state.families().size();
    }
    const double median = percentile(times, 0.5);
    std::printf("AdobeLibraryBench: %d fonts in %lld families, %d cache names, %d runs\n", kFonts,
        static_cast<long long>(families), kFonts, kRuns);
    std::printf("  load() median                 %8.1f ms (target under 250 ms: %s)\n", median,
        median < 250 ? "met" : "missed");

    // Hostile lists, one process each.
    QByteArray bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 10; ++level) {
        bomb += "<!ENTITY lol" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&lol" + (level > 1 ? QByteArray::number(level - 1) : QByteArray()) + ";";
        bomb += "\">\n";
    }
    bomb += "]>\n<fonts><font><id>1</id><familyName>&lol10;</familyName></font></fonts>\n";

    QByteArray large = syntheticList(kFonts, familyNames(kFamilies));
    const QByteArray more = syntheticList(kFonts, familyNames(kFamilies));
    const QByteArray body = more.mid(more.indexOf("<font>"), more.lastIndexOf("</fonts>") - more.indexOf("<font>"));
    large.chop(large.size() - large.lastIndexOf("</fonts>"));
    const QByteArray end = "</fonts></typekitSyncState>\n";
    while (large.size() + body.size() + end.size() <= AdobeFontsLibrary::kMaximumListSize)
        large += body;
    large += end;
    large += QByteArray(AdobeFontsLibrary::kMaximumListSize - large.size(), ' ');

    constexpr int kDepth = 1000000;
    const QByteArray nested = "<fonts><font><id>1</id><familyName>Deep</familyName>"
        + QByteArray("<x>").repeated(kDepth) + QByteArray("</x>").repeated(kDepth) + "</font></fonts>";
    const QByteArray nestedFonts = "<fonts>" + QByteArray("<font>").repeated(kDepth)
        + "<id>1</id><familyName>Deep</familyName>" + QByteArray("</font>").repeated(kDepth) + "</fonts>";

    const Hostile hostile[] = {
        { "entity bomb (10 levels)", bomb },
        { "64 MB list", large },
        { "1,000,000 nested elements", nested },
        { "1,000,000 nested fonts", nestedFonts },
    };
    for (const Hostile& h : hostile) {
        const QString caseFolder
            = root.filePath(QString::fromLatin1(h.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!writeList(caseFolder, h.xml)) {
            std::printf("  %-30s cannot write the list\n", h.name);
            continue;
        }
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QLatin1String(kChildOption), caseFolder });
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
            std::printf("  %-30s did not end within 2 minutes (targets missed)\n", h.name);
            continue;
        }
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        const double elapsed = fields.value(0).toDouble();
        const double peakMiB = fields.value(1).toDouble() / 1024.0;
        std::printf("  %-30s %8.1f ms (target under 1 s: %s), peak %6.1f MiB (target under 200 MB: %s), %s, %d "
                    "families\n",
            h.name, elapsed, elapsed < 1000 ? "met" : "missed", peakMiB,
            peakMiB * 1024 * 1024 < 200e6 ? "met" : "missed", fields.value(2) == "1" ? "loaded" : "unavailable",
            fields.value(3).toInt());
    }
    return 0;
}

// The visible families over a synthetic library of 50,000 faces in 10,000 families, a few of them in real
// font files (the committed fixtures) so that the required-characters filter has characters to find.
// Prints the start-up from a stored index to the first visible families (target under 150 ms), then, for
// each kind of input change, the median time of visibleFamilies() right after the change (target under
// 10 ms each). HOME and the XDG folders point into a temporary folder for the whole run, so the user's
// own index, settings and activations are never read or written.
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/LibraryState.h"
#include "app/VisibleFamilies.h"
#include "core/FontIndexStore.h"
#include "core/FontIndexer.h"
#include "core/ScriptCoverage.h"
#include "platform/Settings.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

// Synthetic families fill the count left after the real ones: with the fixtures found, the 8 real
// families (10 faces) leave 9,992 synthetic families of 5 faces, so 49,970 records in 10,000
// families; without fixtures all 10,000 families are synthetic.
constexpr int kFamilies = 10000;
constexpr int kFacesPerFamily = 5;
// The default number of starts is this plus one, five in all, and the start-up figure is their
// median.
constexpr int kEarlierStartups = 4;

double milliseconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The committed fixture fonts, looked for above the benchmark's own folder (build/bench → tests/...).
QString fixtureFolder()
{
    // The search starts at the executable's folder and climbs at most five levels, taking the
    // first folder whose tests/fixtures/fonts holds plain-regular.ttf.
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 5; ++up) {
        const QString candidate = dir.filePath(QStringLiteral("tests/fixtures/fonts"));
        if (QFileInfo::exists(candidate + QStringLiteral("/plain-regular.ttf")))
            return candidate;
        if (!dir.cdUp())
            break;
    }
    // Empty when no level has the fixtures: syntheticLibrary then adds no real faces and the
    // report says the fixtures were not found.
    return {};
}

// Real faces: (family, PostScript name, file, CSS weight, italic).
struct RealFace {
    const char* family;
    const char* postScriptName;
    const char* file;
    int weight;
    bool italic;
};
// Ten faces in eight families; the style recorded for each is only Italic or Regular, so the bold
// fixture differs from the regular one by its weight trait alone.
const RealFace kRealFaces[] = {
    { "Glyphora Fixture", "GlyphoraFixture-Regular", "plain-regular.ttf", 400, false },
    { "Glyphora Fixture", "GlyphoraFixture-Bold", "plain-bold.ttf", 700, false },
    { "Glyphora Fixture", "GlyphoraFixture-Italic", "plain-italic.ttf", 400, true },
    { "Glyphora Multi", "GlyphoraMulti-Regular", "french-cyrillic.ttf", 400, false },
    { "Probe Delta", "ProbeDelta-Regular", "no-capital-i.ttf", 400, false },
    { "Glyphora Fixed", "GlyphoraFixed-Regular", "mono.ttf", 400, false },
    { "Glyphora Colour", "GlyphoraColour-Regular", "color.ttf", 400, false },
    { "Probe Alpha", "ProbeAlpha-Regular", "measure-serif.ttf", 400, false },
    { "Probe Beta", "ProbeBeta-Regular", "measure-slab.ttf", 400, false },
    { "Probe Gamma", "ProbeGamma-Regular", "measure-sans.ttf", 400, false },
};

// Maps a CSS weight to a trait that is 0 at 400, scaled by 300 below and by 500 above: 300 gives
// -1/3, 100 gives -1, 700 gives 0.6, 900 gives 1.
double weightTrait(int css)
{
    return css <= 400 ? (css - 400) / 300.0 : (css - 400) / 500.0;
}

// The synthetic faces lie in empty files of their recorded size and time (sparse, so 50,000 of them cost
// next to nothing): a start stats every record's file before it takes the stored index as current.
QList<FontRecord> syntheticLibrary(const QString& fixtures, const QString& folder)
{
    // 40 first names, 25 second names and 10 suffixes make 10,000 distinct combinations, so every
    // family index below 10,000 gets its own name.
    const QStringList first {
        QStringLiteral("Noto"),
        QStringLiteral("Élan"),
        QStringLiteral("Garde"),
        QStringLiteral("Source"),
        QStringLiteral("Fira"),
        QStringLiteral("Öland"),
        QStringLiteral("Crimson"),
        QStringLiteral("Libre"),
        QStringLiteral("Work"),
        QStringLiteral("Space"),
        QStringLiteral("Inter"),
        QStringLiteral("Cormier"),
        QStringLiteral("Plex"),
        QStringLiteral("Bodoni"),
        QStringLiteral("Didot"),
        QStringLiteral("Futur"),
        QStringLiteral("Gill"),
        QStringLiteral("Helios"),
        QStringLiteral("Junon"),
        QStringLiteral("Kaléido"),
        QStringLiteral("Lumen"),
        QStringLiteral("Mistral"),
        QStringLiteral("Nébuleuse"),
        QStringLiteral("Opale"),
        QStringLiteral("Prisme"),
        QStringLiteral("Quartz"),
        QStringLiteral("Rivage"),
        QStringLiteral("Saphir"),
        QStringLiteral("Tilde"),
        QStringLiteral("Ursa"),
        QStringLiteral("Vélin"),
        QStringLiteral("Wagram"),
        QStringLiteral("Xénon"),
        QStringLiteral("Yser"),
        QStringLiteral("Zéphyr"),
        QStringLiteral("Ardoise"),
        QStringLiteral("Basalte"),
        QStringLiteral("Craie"),
        QStringLiteral("Dune"),
        QStringLiteral("Écume"),
    };
    const QStringList second {
        QStringLiteral("Sans"),
        QStringLiteral("Serif"),
        QStringLiteral("Grotesk"),
        QStringLiteral("Antiqua"),
        QStringLiteral("Mono"),
        QStringLiteral("Script"),
        QStringLiteral("Slab"),
        QStringLiteral("Gothic"),
        QStringLiteral("Book"),
        QStringLiteral("Humanist"),
        QStringLiteral("Geometric"),
        QStringLiteral("Titling"),
        QStringLiteral("Roman"),
        QStringLiteral("Egyptian"),
        QStringLiteral("Rounded"),
        QStringLiteral("Stencil"),
        QStringLiteral("Brush"),
        QStringLiteral("Inline"),
        QStringLiteral("Didone"),
        QStringLiteral("Latin"),
        QStringLiteral("Fraktur"),
        QStringLiteral("Uncial"),
        QStringLiteral("Modern"),
        QStringLiteral("Classic"),
        QStringLiteral("Neue"),
    };
    // The empty first suffix leaves the first 1,000 families (i below 40 × 25) with two-word
    // names.
    const QStringList third { QString(), QStringLiteral(" Pro"), QStringLiteral(" Display"), QStringLiteral(" Text"),
        QStringLiteral(" Condensed"), QStringLiteral(" Extended"), QStringLiteral(" Micro"), QStringLiteral(" Caption"),
        QStringLiteral(" Poster"), QStringLiteral(" Variable") };
    struct Style {
        const char* name;
        int weight;
        bool italic;
    };
    // Every synthetic family gets these five faces, which is what kFacesPerFamily counts.
    const Style styles[kFacesPerFamily] = { { "Regular", 400, false }, { "Italic", 400, true }, { "Bold", 700, false },
        { "Bold Italic", 700, true }, { "Light", 300, false } };

    // A fixed seed, so every run builds the same library and the timings compare between runs.
    std::mt19937_64 random(20261214);
    QList<FontRecord> records;
    records.reserve(kFamilies * kFacesPerFamily);
    QSet<QString> realFamilies;
    for (const RealFace& real : kRealFaces) {
        if (fixtures.isEmpty())
            break;
        // A set, because several fixture faces share a family: it ends with 8 names, the number
        // subtracted from kFamilies below.
        realFamilies.insert(QString::fromUtf8(real.family));
        FontRecord face;
        face.family = QString::fromUtf8(real.family);
        face.postScriptName = QString::fromUtf8(real.postScriptName);
        face.style = real.italic ? QStringLiteral("Italic") : QStringLiteral("Regular");
        face.filePath = fixtures + QLatin1Char('/') + QString::fromUtf8(real.file);
        // The real file's size and time go into the record so that the start's stat of it agrees
        // with the stored index.
        if (const std::optional<FontIndexStore::FileIdentity> file = FontIndexStore::FileIdentity::of(face.filePath)) {
            face.fileSize = file->size;
            face.mtime = file->mtime;
        }
        face.weight = weightTrait(real.weight);
        face.isItalic = real.italic;
        face.scriptMask = 1;
        records.append(face);
    }
    int families = 0;
    // i and families advance together; the bound uses the real family count, so the total stays at
    // kFamilies.
    for (int i = 0; families < kFamilies - realFamilies.size(); ++i, ++families) {
        // Name built from i in mixed radix, e.g. i = 1041 gives first[1] Élan, second[26 % 25 = 1]
        // Serif, third[1] " Pro": "Élan Serif Pro".
        const QString name = first[i % first.size()] + QLatin1Char(' ') + second[(i / first.size()) % second.size()]
            + third[(i / (first.size() * second.size())) % third.size()];
        const QString compact = QString(name).remove(QLatin1Char(' '));
        // Drawn once per family, so the class, the variable and colour flags, the script mask,
        // foundry and designer are shared by all five faces.
        const int fontClass = int(random() % 8);
        // Roughly one family in 20 is variable and one in 100 is in colour.
        const bool variable = random() % 20 == 0;
        const bool color = random() % 100 == 0;
        // The AND of two draws leaves each of the low 32 bits set with probability 1/4; bit 0 is
        // always set, as for the real faces.
        const quint64 mask = 1 | (random() & random() & 0xFFFFFFFFull);
        const QString foundry = QStringLiteral("Fonderie %1").arg(random() % 50);
        const QString designer = QStringLiteral("Dessinateur %1").arg(random() % 80);
        for (const Style& style : styles) {
            FontRecord face;
            face.family = name;
            face.style = QString::fromUtf8(style.name);
            face.postScriptName = compact + QLatin1Char('-') + QString(face.style).remove(QLatin1Char(' '));
            face.filePath = QStringLiteral("%1/%2.otf").arg(folder, face.postScriptName);
            // Size and time grow with the family index and are the same for its five faces, which
            // lie in five files named after their PostScript names.
            face.mtime = 1700000000.0 + i;
            face.fileSize = 40000 + i;
            QFile file(face.filePath);
            // The empty file is grown to the recorded size and given the recorded time; if open or
            // resize fails, the record is still added.
            if (file.open(QIODevice::WriteOnly) && file.resize(face.fileSize))
                file.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(face.mtime)), QFileDevice::FileModificationTime);
            face.weight = weightTrait(style.weight);
            face.isItalic = style.italic;
            face.isVariable = variable;
            face.isColor = color;
            face.isMonospace = fontClass == int(FontClass::mono);
            face.classification = FontClass(fontClass);
            face.scriptMask = mask;
            face.foundry = foundry;
            face.designer = designer;
            // About one face in 16 gets 2, the rest 0.
            face.fsType = quint16(random() % 16 == 0 ? 2 : 0);
            records.append(face);
        }
    }
    return records;
}

// The median time of visibleFamilies() right after each change.
double medianAfterChanges(AppState& state, const QList<Filters>& changes)
{
    // Filters are applied first and the timer starts afterwards, so each time covers
    // visibleFamilies() alone on the new filters.
    std::vector<double> times;
    for (const Filters& filters : changes) {
        state.browsing().setFilters(filters);
        QElapsedTimer timer;
        timer.start();
        const qsizetype shown = state.visibleFamilies().families().size();
        times.push_back(milliseconds(timer));
        // The count is read so the call's result is used, not to report it.
        Q_UNUSED(shown);
    }
    std::sort(times.begin(), times.end());
    // The element at size/2 of the sorted times: for the 26 one-letter searches, index 13, the
    // upper of the two middle values. The list must not be empty.
    return times[times.size() / 2];
}

void report(const char* what, double median)
{
    // The target is strict: exactly 10 ms counts as missed.
    std::printf("  %-34s median %7.3f ms (target under 10 ms: %s)\n", what, median, median < 10 ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::printf("VisibleFamiliesBench: no temporary folder, nothing measured\n");
        return 1;
    }
    // Set before QGuiApplication and AppState exist, so everything that reads them sees only
    // folders in the scratch space, each named by its variable in lower case, e.g. XDG_CACHE_HOME
    // becomes scratch/xdg_cache_home.
    for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME" })
        qputenv(variable, QFile::encodeName(scratch.filePath(QString::fromLatin1(variable).toLower())));
    // Offscreen unless the caller named a Qt platform, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QString fixtures = fixtureFolder();
    const QString synthetic = scratch.filePath(QStringLiteral("synthetic"));
    QDir().mkpath(synthetic);
    const QList<FontRecord> records = syntheticLibrary(fixtures, synthetic);
    const QString storePath = scratch.filePath(QStringLiteral("index.sqlite"));
    // A returned string is the failure's message; nothing returned means the index was written.
    if (const std::optional<QString> error = writeIndexAsTheProgramDoes(storePath, records)) {
        std::printf("VisibleFamiliesBench: cannot write the index (%s), nothing measured\n", qPrintable(*error));
        return 1;
    }

    // The settings file lives in the scratch folder too, so no saved user choice affects the
    // filters.
    Settings settings(scratch.filePath(QStringLiteral("defaults.json")));
    AppState::Dependencies dependencies;
    dependencies.settings = &settings;
    dependencies.storePath = storePath;

    // Start-ups of the same index: on a machine shared with other work one start-up says little, so the
    // figure is the median of five. The families are visible as soon as the stored records are installed;
    // the load then goes on (watched folders, the check that the index is current) behind them.
    struct Startup {
        double readingStarted = 0, recordsRead = 0, installed = 0, visible = 0, loaded = 0;
        qsizetype firstVisible = 0;
    };
    // Kept across runs: the previous state is destroyed before the next is built, and the last one
    // stays for the filter timings below.
    std::unique_ptr<AppState> state;
    bool everyStartReadBack = true;
    std::vector<double> toVisible, toLoaded;
    Startup last;
    // GLYPHORA_BENCH_STARTS=1 makes one start only, for a profile of it (callgrind, perf).
    const int starts = qEnvironmentVariableIsEmpty("GLYPHORA_BENCH_STARTS")
        ? kEarlierStartups + 1
        : std::max(1, qEnvironmentVariableIntValue("GLYPHORA_BENCH_STARTS"));
    for (int run = 0; run < starts; ++run) {
        state.reset();
        QElapsedTimer startup;
        startup.start();
        state = std::make_unique<AppState>(dependencies);
        AppState& current = *state;
        const RebuildWatch rebuild(current);
        Startup steps;
        // The steps of the load, seen from outside: the message before the read-back, the records
        // arriving, the progress reaching 1 once the families, lookups and search index are installed,
        // and the visible families computed at that moment.
        QObject::connect(&current.library(), &LibraryState::indexMessageChanged, &current, [&] {
            // Compared with the translated message text, so the read-back mark is only recorded
            // when that exact message is shown.
            if (current.library().indexMessage() == LibraryState::tr("Lecture de l'index…"))
                steps.readingStarted = milliseconds(startup);
        });
        QObject::connect(&current.library(), &LibraryState::allRecordsChanged, &current, [&] {
            // A time of 0 means not yet recorded, so only the first arrival of the records is
            // kept.
            if (steps.recordsRead == 0)
                steps.recordsRead = milliseconds(startup);
        });
        QObject::connect(&current.library(), &LibraryState::indexProgressChanged, &current, [&] {
            // Only the first time progress reaches 1 is recorded; later signals leave the steps
            // alone.
            if (current.library().indexProgress() != 1 || steps.installed != 0)
                return;
            steps.installed = milliseconds(startup);
            // The first visible families are computed inside the handler, so visible minus
            // installed is the cost of that first computation.
            steps.firstVisible = current.visibleFamilies().families().size();
            steps.visible = milliseconds(startup);
        });
        // Blocks until the load finishes, so the rebuild check and the record count below see its
        // end state.
        QCoro::waitFor(current.library().load());
        // One start that rebuilt the index or read back a different number of records marks the
        // whole run, which then reports nothing further.
        if (rebuild.rebuilt() || current.library().allRecords().size() != records.size())
            everyStartReadBack = false;
        steps.loaded = milliseconds(startup);
        toVisible.push_back(steps.visible);
        toLoaded.push_back(steps.loaded);
        last = steps;
    }
    const double median = percentile(toVisible, 0.5);

    std::printf(
        "VisibleFamiliesBench: %lld faces in %lld families (%d in fixture files%s), %d threads, load average %s\n",
        static_cast<long long>(state->library().allRecords().size()),
        static_cast<long long>(state->library().families().size()), fixtures.isEmpty() ? 0 : int(std::size(kRealFaces)),
        fixtures.isEmpty() ? ", fixtures not found" : "", QThread::idealThreadCount(), loadAverage().constData());
    // Exits through scaleNotReached before any timing is printed, since start-ups that rebuilt
    // would not measure a read-back.
    if (!everyStartReadBack)
        return scaleNotReached("VisibleFamiliesBench", "the load did not read the stored index back");
    std::printf("  start-up to visible families  %7.1f ms median of %zu (target under 150 ms: %s), fastest %.1f ms;"
                " load finished %.1f ms median\n",
        median, toVisible.size(), median < 150 ? "met" : "missed",
        *std::min_element(toVisible.begin(), toVisible.end()), percentile(toLoaded, 0.5));
    // The phases are differences of the last start's marks, e.g. reading is recordsRead minus
    // readingStarted.
    std::printf(
        "    last start-up: opening the index %.1f ms, reading it %.1f ms, installing %.1f ms, first visible families"
        " %.1f ms (%lld), rest of the load %.1f ms\n",
        last.readingStarted, last.recordsRead - last.readingStarted, last.installed - last.recordsRead,
        last.visible - last.installed, static_cast<long long>(last.firstVisible), last.loaded - last.visible);
    AppState& stateRef = *state;

    // Right after start-up, while the background reading of the faces' characters may still run.
    {
        // Timed once, before the repeated lists, while the faces' characters may still be being
        // read, so it can be slower than the median below.
        Filters filters;
        filters.requiredGlyphs = QStringLiteral("Ab");
        stateRef.browsing().setFilters(filters);
        QElapsedTimer timer;
        timer.start();
        const qsizetype shown = stateRef.visibleFamilies().families().size();
        std::printf("  required characters, first use right after start-up %.1f ms (%lld families)\n",
            milliseconds(timer), static_cast<long long>(shown));
    }

    // Each list holds single changes applied in turn: 26 one-letter searches, 21 three-letter
    // fragments, every class three times, one bit per language row, and 21 required-character
    // strings.
    QList<Filters> oneLetter, threeLetters, classes, languages, required;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        Filters filters;
        filters.search = QString(QLatin1Char(letter));
        oneLetter.append(filters);
    }
    for (const char* fragment : { "san", "ser", "gro", "ela", "opa", "dis", "con", "mic", "ita", "bol", "fon", "des",
             "zep", "ard", "rou", "neu", "cla", "mod", "lat", "ste", "bru" }) {
        Filters filters;
        filters.search = QString::fromLatin1(fragment);
        threeLetters.append(filters);
    }
    // Three rounds of every class give enough changes for a median.
    for (int round = 0; round < 3; ++round) {
        for (const FontClass fontClass : FontClasses::all) {
            Filters filters;
            filters.classes = { fontClass };
            classes.append(filters);
        }
    }
    // At most 32 rows, each filter setting the single bit of its row.
    const qsizetype rows = std::min<qsizetype>(ScriptCoverage::all().size(), 32);
    for (qsizetype row = 0; row < rows; ++row) {
        Filters filters;
        filters.languageBits = quint64(1) << row;
        languages.append(filters);
    }
    // One to three characters, mixing Latin letters, a space, digits, symbols and characters
    // outside ASCII.
    for (const char* glyphs : { "a", "ab", "abc", "I", "Ia", " ", "é", "Ж", "€", "A", "Ab", "Abc", "xyz", "Q", "Qu",
             "Qui", "0", "01", "012", "&", "@" }) {
        Filters filters;
        filters.requiredGlyphs = QString::fromUtf8(glyphs);
        required.append(filters);
    }

    report("one-letter search", medianAfterChanges(stateRef, oneLetter));
    report("three-letter search", medianAfterChanges(stateRef, threeLetters));
    report("class filter", medianAfterChanges(stateRef, classes));
    report("language filter", medianAfterChanges(stateRef, languages));
    report("required characters", medianAfterChanges(stateRef, required));
    // Peak over the whole process, including every start-up and the synthetic library kept in
    // memory.
    std::printf("  peak RSS                      %7.1f MiB\n", peakResidentKiB() / 1024.0);
    return 0;
}

/*
 * Finds the font face that draws a cluster of characters, using fontconfig and caching the answers
 * in one process-wide table. faceFor first looks in the cache under the cache's own mutex. On a
 * miss it asks fontconfig under FontConfig::mutex() without holding the cache lock, then stores
 * the answer. Clusters with nothing to look for, or no matching font, get the application font's
 * face, which is also kept. Every answer is dropped once FontConfig::generation() differs from the
 * generation the cache was filled under.
 */
#include "render/CharacterFallback.h"

#include "platform/FontConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <optional>

namespace CharacterFallback {

namespace {

// Answers for the current fontconfig generation. Samples repeat the same few clusters, so the bound is
// only there for a pathological text; past it the answers start over.
constexpr qsizetype kCachedClusters = 4096;

// Holds answers for exactly one fontconfig generation; applicationFace is empty until a lookup has
// needed it in that generation.
struct Cache {
    std::mutex mutex;
    quint64 generation = 0;
    QHash<QString, FaceLocation> faces;
    std::optional<FaceLocation> applicationFace;

    // Call with the mutex held.
    void follow(quint64 current)
    {
        // Any difference in generation, newer or older, empties both faces and applicationFace, so
        // no answer is served under a configuration other than the one it came from.
        if (generation == current)
            return;
        generation = current;
        faces.clear();
        applicationFace.reset();
    }
};

Cache& cache()
{
    // Function-local static: built once, on first use, even when several threads call at the same
    // time.
    static Cache shared;
    return shared;
}

// Code points minus the default-ignorable ones; for example U+0065 U+0301 keeps both, while a lone
// U+200D gives an empty list.
QList<uint> wantedCharacters(const QString& cluster)
{
    QList<uint> characters;
    for (const uint character : cluster.toUcs4()) {
        if (!isDefaultIgnorable(character))
            characters.append(character);
    }
    return characters;
}

// Gives an empty location when the pattern names no file; a missing face index counts as 0.
FaceLocation locationOf(FcPattern* font)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return {};
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch)
        index = 0;
    return { QFile::decodeName(reinterpret_cast<const char*>(file)), long(index) };
}

// A font without a charset maps nothing; an empty character list is mapped by any font that has a
// charset.
bool maps(FcPattern* font, const QList<uint>& characters)
{
    FcCharSet* set = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &set) != FcResultMatch || !set)
        return false;
    for (const uint character : characters) {
        if (!FcCharSetHasChar(set, character))
            return false;
    }
    return true;
}

// Call with FontConfig::mutex() held.
FaceLocation sortedMatch(FcConfig* config, const QList<uint>& characters)
{
    FcCharSet* wanted = FcCharSetCreate();
    for (const uint character : characters)
        FcCharSetAddChar(wanted, character);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern keeps its own copy of the set, so the set can be destroyed here.
    FcCharSetDestroy(wanted);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Untrimmed: a font that maps the whole cluster may come after fonts that each map a part of it.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!sorted)
        return {};
    FaceLocation found;
    // Callers pass a non-empty list. First pass: a font mapping every character; second pass: one
    // mapping just the base, so for a + U+0301 with no font having both, the first drawable font
    // with 'a' wins.
    const QList<uint> base { characters.first() };
    for (const QList<uint>* needed : { &characters, &base }) {
        for (int i = 0; i < sorted->nfont && !found.isValid(); ++i) {
            if (FontConfig::drawableAtAnySize(sorted->fonts[i]) && maps(sorted->fonts[i], *needed))
                found = locationOf(sorted->fonts[i]);
        }
        if (found.isValid())
            break;
    }
    FcFontSetDestroy(sorted);
    return found;
}

// Call with FontConfig::mutex() held.
FaceLocation applicationFace(FcConfig* config)
{
    // QGuiApplication::font() is safe from any thread; without a GUI application there is no font of
    // its own, and fontconfig's default face stands in.
    QString family;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        family = QGuiApplication::font().family();
    FcPattern* pattern = FcPatternCreate();
    if (!family.isEmpty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return {};
    const FaceLocation location = locationOf(match);
    FcPatternDestroy(match);
    return location;
}

} // namespace

bool isDefaultIgnorable(char32_t c)
{
    // Unicode's Default_Ignorable_Code_Point, and the controls, which draw nothing either.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || (c >= 0x115F && c <= 0x1160)
        || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F)
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F)
        || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3)
        || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

FaceLocation faceFor(const QString& cluster)
{
    const QList<uint> characters = wantedCharacters(cluster);
    Cache& shared = cache();
    {
        std::lock_guard lock(shared.mutex);
        shared.follow(FontConfig::generation());
        if (const auto it = shared.faces.constFind(cluster); it != shared.faces.cend())
            return *it;
        // A cluster made only of ignorable characters reuses the application face once any lookup
        // has found it.
        if (characters.isEmpty() && shared.applicationFace)
            return *shared.applicationFace;
    }

    FaceLocation found;
    FaceLocation application;
    // Read under the fontconfig lock, together with the configuration used, so the answer is
    // stored against the generation it came from.
    quint64 generation = 0;
    {
        std::lock_guard guard(FontConfig::mutex());
        FcConfig* config = FontConfig::upToDate();
        generation = FontConfig::generation();
        if (!characters.isEmpty())
            found = sortedMatch(config, characters);
        if (!found.isValid())
            application = applicationFace(config);
    }

    // Two threads may compute the same cluster at once; the later insert simply replaces the
    // earlier one.
    std::lock_guard lock(shared.mutex);
    shared.follow(generation);
    if (!found.isValid()) {
        // Kept even when invalid, so a later empty cluster returns that same invalid location
        // without asking fontconfig again.
        shared.applicationFace = application;
        found = application;
    }
    // At 4096 answers the whole table is cleared before inserting, rather than evicting one entry
    // at a time.
    if (shared.faces.size() >= kCachedClusters)
        shared.faces.clear();
    shared.faces.insert(cluster, found);
    return found;
}

} // namespace CharacterFallback

#include "platform/InterfaceFonts.h"

#include "platform/FontConfig.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>

namespace InterfaceFonts {

namespace {

QString stringOf(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

QSet<QString> filesOf(FcConfig* config)
{
    QSet<QString> files;
    FcFontSet* set = config ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i)
        files.insert(stringOf(set->fonts[i], FC_FILE));
    return files;
}

QStringList stringsOf(FcPattern* pattern, const char* object)
{
    QStringList values;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, object, i, &value) == FcResultMatch; ++i) {
        if (value)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    }
    return values;
}

struct Match {
    QString family;
    QString file;
    // The family is the first the configuration's rules name for the one asked: no font can be preferred.
    bool firstChoice = false;
};

// The family and file fontconfig draws the family with in this configuration, when the face is the family
// itself or one its rules name for it (an alias such as "Sans Serif" the user's own rules point at a
// font of theirs); nothing for a face fontconfig only falls back to, which the window's fallbacks cover.
Match match(FcConfig* config, const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    const QStringList named = stringsOf(pattern, FC_FAMILY);
    FcPatternDestroy(pattern);
    if (!found)
        return {};
    Match answer;
    for (const QString& name : stringsOf(found, FC_FAMILY)) {
        if (named.contains(name, Qt::CaseInsensitive)) {
            answer = Match { name, stringOf(found, FC_FILE), name.compare(named.first(), Qt::CaseInsensitive) == 0 };
            break;
        }
    }
    FcPatternDestroy(found);
    return answer;
}

QStringList filesOfFamily(FcConfig* config, const QString& family)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    QStringList files;
    for (int i = 0; set && i < set->nfont; ++i)
        files.append(stringOf(set->fonts[i], FC_FILE));
    if (set)
        FcFontSetDestroy(set);
    files.removeAll(QString());
    files.sort();
    files.removeDuplicates();
    return files;
}

// The program's own configuration, the interface's, and the files Qt reads through the latter.
struct Configurations {
    FcConfig* own;
    FcConfig* shown;
    QSet<QString> visible;
};

// Every font of the program's configuration, its cache writes done; answers with the lock held.
std::optional<Configurations> configurations(std::unique_lock<std::recursive_timed_mutex>& lock)
{
    FcConfig* own = FontConfig::complete(lock);
    FcConfig* shown = FontConfig::interfaceConfiguration();
    if (!own || !shown)
        return std::nullopt;
    return Configurations { own, shown, filesOf(shown) };
}

// What the copies given to Qt take in all, against kMaxTotalBytes.
std::atomic<qint64>& copiedBytes()
{
    static std::atomic<qint64> total { 0 };
    return total;
}

// Reserves bytes of the total; false, nothing taken, when they do not fit.
bool reserve(qint64 bytes)
{
    qint64 total = copiedBytes().load();
    do {
        if (total + bytes > kMaxTotalBytes)
            return false;
    } while (!copiedBytes().compare_exchange_weak(total, total + bytes));
    return true;
}

// The characters the copies map, under FontConfig::mutex(), as the program's own configuration gives
// them: Qt's application set, where the copies live, is changed by the main thread without that lock and
// is never read here.
FcCharSet* copiedCharacters()
{
    static FcCharSet* const characters = FcCharSetCreate();
    return characters;
}

FcCharSet* charSetOf(FcPattern* font)
{
    FcCharSet* set = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &set) == FcResultMatch ? set : nullptr;
}

bool drawsNothing(char32_t character)
{
    return !QChar::isPrint(character) || QChar::isSpace(character);
}

// The faces fontconfig lists in a configuration, the process's own ones included.
QList<FcPattern*> fontsOf(FcConfig* config)
{
    QList<FcPattern*> fonts;
    for (const FcSetName name : { FcSetSystem, FcSetApplication }) {
        FcFontSet* set = FcConfigGetFonts(config, name);
        for (int i = 0; set && i < set->nfont; ++i)
            fonts.append(set->fonts[i]);
    }
    return fonts;
}

// Every face of the file counts as copied: a collection is copied whole.
void remember(FcConfig* config, const QString& path)
{
    for (FcPattern* font : fontsOf(config)) {
        if (stringOf(font, FC_FILE) == path) {
            if (FcCharSet* set = charSetOf(font))
                FcCharSetMerge(copiedCharacters(), set, nullptr);
        }
    }
}

// Qt 6.4 has a QFont forget the engines it resolved (with their lists of fallback families) at the first
// change of the font database after that font was used, and at no later one: the font fills the same engine
// data again, which the font cache no longer lists, so a later change leaves it as it was. A label or a field
// laid out before two changes would keep the boxes of the second for the whole session. Every widget is
// given a new QFont instead: the application's font is replaced by an equal one, by way of one that differs
// in a quality no widget sets itself (the hinting preference), and each change is passed on by the windows
// to every widget below them before the next is made (a widget that meets an equal font keeps its own).
// Qt counts the application's font as set by the program from then on, and no longer replaces it when the
// desktop's theme changes its font.
void renewWidgetFonts()
{
    const QFont current = QGuiApplication::font();
    QFont other = current;
    other.setHintingPreference(
        current.hintingPreference() == QFont::PreferNoHinting ? QFont::PreferDefaultHinting : QFont::PreferNoHinting);
    QFont same = other;
    same.setHintingPreference(current.hintingPreference());
    same.setResolveMask(current.resolveMask());
    for (const QFont& font : { other, same }) {
        QGuiApplication::setFont(font);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
    }
}

} // namespace

std::optional<QByteArray> privateCopy(const QString& path, qint64 room)
{
    const qint64 limit = std::min(kMaxFileBytes, room);
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen() || file.size() > limit)
        return std::nullopt;
    return file.readAll(limit);
}

Coverage filesCovering(const QList<char32_t>& characters)
{
    std::unique_lock lock(FontConfig::mutex(), std::defer_lock);
    const std::optional<Configurations> both = configurations(lock);
    Coverage coverage;
    coverage.generation = FontConfig::generation();
    if (!both) {
        std::copy_if(characters.begin(), characters.end(), std::back_inserter(coverage.uncovered),
            [](char32_t character) { return !drawsNothing(character); });
        return coverage;
    }
    FcConfig* own = both->own;
    FcConfig* shown = both->shown;
    const QSet<QString>& visible = both->visible;
    FcCharSet* drawn = FcCharSetCreate();
    FcCharSetMerge(drawn, copiedCharacters(), nullptr);
    FcFontSet* system = FcConfigGetFonts(shown, FcSetSystem);
    for (int i = 0; system && i < system->nfont; ++i) {
        if (FcCharSet* set = charSetOf(system->fonts[i]))
            FcCharSetMerge(drawn, set, nullptr);
    }
    struct Candidate {
        FcPattern* font;
        QString file;
        qint64 size;
    };
    QList<Candidate> candidates;
    for (FcPattern* font : fontsOf(own)) {
        const QString file = stringOf(font, FC_FILE);
        if (file.isEmpty() || visible.contains(file) || !FontConfig::drawableAtAnySize(font) || !charSetOf(font))
            continue;
        const qint64 size = QFileInfo(file).size();
        if (size > 0 && size <= kMaxFileBytes)
            candidates.append({ font, file, size });
    }
    // Smallest first, so that the first face that maps a character is the one to copy.
    std::stable_sort(
        candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) { return a.size < b.size; });
    QStringList& files = coverage.files;
    for (const char32_t character : characters) {
        if (drawsNothing(character) || FcCharSetHasChar(drawn, character))
            continue;
        const auto covering = std::find_if(candidates.cbegin(), candidates.cend(),
            [character](const Candidate& candidate) { return FcCharSetHasChar(charSetOf(candidate.font), character); });
        if (covering == candidates.cend()) {
            coverage.uncovered.append(character);
            continue;
        }
        if (!files.contains(covering->file)) {
            files.append(covering->file);
            remember(own, covering->file);
        }
        FcCharSetMerge(drawn, charSetOf(covering->font), nullptr);
    }
    FcCharSetDestroy(drawn);
    return coverage;
}

std::optional<QByteArray> readCopy(const QString& path)
{
    // The file may change between its size and the read: the total counts what was read.
    std::optional<QByteArray> bytes = privateCopy(path, kMaxTotalBytes - copiedBytes().load());
    if (!bytes || !reserve(bytes->size()))
        return std::nullopt;
    return bytes;
}

QStringList addCopies(const QList<QByteArray>& copies)
{
    QStringList families;
    const QByteArray* smallest = nullptr;
    for (const QByteArray& bytes : copies) {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        if (id < 0) {
            copiedBytes() -= bytes.size();
            continue;
        }
        families += QFontDatabase::applicationFontFamilies(id);
        if (!smallest || bytes.size() < smallest->size())
            smallest = &bytes;
    }
    // Qt adds a font to a database it has already read without forgetting what it drew before: its lists
    // of fallback families, and the fonts its texts resolved to, would never look at the copies. Only a
    // removal makes it start over, so a twin of the smallest copy (the same bytes, shared) is added and
    // removed again.
    if (smallest) {
        const int twin = QFontDatabase::addApplicationFontFromData(*smallest);
        if (twin >= 0)
            QFontDatabase::removeApplicationFont(twin);
        renewWidgetFonts();
    }
    families.removeDuplicates();
    return families;
}

QList<QByteArray> privateCopiesFor(const QStringList& families)
{
    // Which files to copy, decided under the lock; read after it.
    QStringList files;
    {
        std::unique_lock lock(FontConfig::mutex());
        // When the system's folders already hold each family's first choice, the user's fonts cannot be
        // preferred to it: the program's own configuration is not needed.
        if (FcConfig* shown = FontConfig::interfaceConfiguration(); shown
            && std::all_of(families.begin(), families.end(),
                [shown](const QString& family) { return match(shown, family).firstChoice; }))
            return {};
        lock.unlock();
        const std::optional<Configurations> both = configurations(lock);
        if (!both)
            return {};
        FcConfig* own = both->own;
        const QSet<QString>& visible = both->visible;
        for (const QString& family : families) {
            const Match drawnWith = match(own, family);
            if (drawnWith.family.isEmpty() || drawnWith.file.isEmpty() || visible.contains(drawnWith.file))
                continue;
            for (const QString& path : filesOfFamily(own, drawnWith.family)) {
                if (!visible.contains(path)) {
                    files.append(path);
                    remember(own, path);
                }
            }
        }
    }
    files.removeDuplicates();
    QList<QByteArray> copies;
    for (const QString& path : std::as_const(files)) {
        if (std::optional<QByteArray> bytes = readCopy(path))
            copies.append(std::move(*bytes));
    }
    return copies;
}

QStringList addPrivateCopies(const QStringList& families)
{
    return addCopies(privateCopiesFor(families));
}

QStringList desktopFamilies()
{
    return { QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        QFontDatabase::systemFont(QFontDatabase::FixedFont).family() };
}

} // namespace InterfaceFonts

#include "platform/InterfaceFonts.h"

#include "platform/FontConfig.h"
#include "platform/RegularFile.h"

#include <QFontDatabase>
#include <QSet>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <mutex>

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
            answer = Match { name, stringOf(found, FC_FILE) };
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

} // namespace

std::optional<QByteArray> privateCopy(const QString& path, qint64 room)
{
    const qint64 limit = std::min(kMaxFileBytes, room);
    RegularFile file = RegularFile::open(path);
    if (!file.isOpen() || file.size() > limit)
        return std::nullopt;
    return file.readAll(limit);
}

QStringList addPrivateCopies(const QStringList& families)
{
    // Which files to copy, decided under the lock; read and given to Qt after it.
    QStringList files;
    {
        std::lock_guard guard(FontConfig::mutex());
        FcConfig* own = FontConfig::current();
        FcConfig* shown = FontConfig::interfaceConfiguration();
        if (!own || !shown)
            return {};
        const QSet<QString> visible = filesOf(shown);
        for (const QString& family : families) {
            const Match drawnWith = match(own, family);
            if (drawnWith.family.isEmpty() || drawnWith.file.isEmpty() || visible.contains(drawnWith.file))
                continue;
            for (const QString& path : filesOfFamily(own, drawnWith.family)) {
                if (!visible.contains(path))
                    files.append(path);
            }
        }
    }
    files.removeDuplicates();
    QStringList added;
    qint64 total = 0;
    for (const QString& path : std::as_const(files)) {
        const std::optional<QByteArray> bytes = privateCopy(path, kMaxTotalBytes - total);
        if (!bytes)
            continue;
        const int id = QFontDatabase::addApplicationFontFromData(*bytes);
        if (id < 0)
            continue;
        total += bytes->size();
        added += QFontDatabase::applicationFontFamilies(id);
    }
    added.removeDuplicates();
    return added;
}

QStringList addPrivateCopiesOfDesktopFonts()
{
    return addPrivateCopies({ QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
        QFontDatabase::systemFont(QFontDatabase::FixedFont).family() });
}

} // namespace InterfaceFonts

/*
 * Lists fonts as fontconfig sees them in two ways: by running fc-list as a separate program once
 * the program's font cache writers are idle, and inside this process through FontConfig's
 * completed configuration, used under its mutex.
 */
#include "FontListing.h"

#include "platform/FontCacheQueue.h"
#include "platform/FontConfig.h"

#include <QProcess>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {

QStringList inProcess(const char* object)
{
    // The lock starts unlocked and is handed to FontConfig::complete together with the mutex it
    // wraps.
    std::unique_lock lock(FontConfig::mutex(), std::defer_lock);
    FcConfig* config = FontConfig::complete(lock);
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(object, nullptr);
    // An empty pattern matches every font, and the object set asks for a single property.
    FcFontSet* set = FcFontList(config, pattern, objects);
    QStringList values;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* value = nullptr;
        // A font can carry several values for one property, such as several family names, and
        // index n walks them until there is no match.
        for (int n = 0; FcPatternGetString(set->fonts[i], object, n, &value) == FcResultMatch; ++n)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(value)));
    }
    // FcFontList can return null, which the loop above also allows for.
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return values;
}

} // namespace

namespace FontListing {

QStringList fcList(const QString& format)
{
    // Another program sees what the program's cache writers wrote, once they are done.
    FontCacheQueue::waitUntilIdle(std::chrono::seconds(90));
    QProcess process;
    // The format gets a newline so each font prints on its own line; empty lines are dropped when
    // the output is split.
    process.start(QStringLiteral("fc-list"), { QStringLiteral("--format=") + format + QStringLiteral("\n") });
    // A run that takes longer than 30 s yields an empty list rather than partial output.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList fcListFamilies()
{
    return fcList(QStringLiteral("%{family}"));
}

QStringList inProcessFiles()
{
    return inProcess(FC_FILE);
}

QStringList inProcessFamilies()
{
    return inProcess(FC_FAMILY);
}

} // namespace FontListing

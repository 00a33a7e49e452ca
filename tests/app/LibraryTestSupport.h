#pragma once

// Shared by the tests of the application state's library operations: a state over a sandbox, fake
// registries and virtual time, and a compact way to write face records.
#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/UserLists.h"
#include "app/VisibleFamilies.h"
#include "core/FontIndexStore.h"
#include "platform/Settings.h"

#include "FakeFontRegistry.h"
#include "FakeScheduler.h"
#include "Sandbox.h"
#include "StateBuilder.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

struct AppStateLibraryTestAccess {
    static qint64 tagsRevision(const AppState& state) { return state.userLists().m_tagsRevision; }
    static qint64 smartRevision(const AppState& state) { return state.userLists().m_smartRevision; }
    static qint64 collectionsRevision(const AppState& state) { return state.userLists().m_collectionsRevision; }
    // A result kept for the inputs as they are now; one kept for earlier inputs is never served.
    static bool hasVisibleCache(const AppState& state)
    {
        const VisibleFamilies& visible = state.visibleFamilies();
        return visible.m_cache && visible.m_cache->first == visible.signature();
    }
    static qint64 visibleComputations(const AppState& state) { return state.visibleFamilies().m_computations; }
    static void reloadSmartCollections(AppState& state) { state.userLists().reloadSmartCollections(); }
    static void reloadTags(AppState& state) { state.userLists().reloadTags(); }
    static void setShuffleActive(AppState& state, bool active) { state.hostActions().setShuffleActive(active); }
    static void install(AppState& state, const QList<FontRecord>& records) { state.library().apply(records); }
    static const FontRecord& representativeFace(const FontFamily& family) { return family.representativeFace(); }
};

namespace library_test {

struct StateFixture {
    Sandbox sandbox;
    FakeScheduler scheduler;
    FakeFontRegistry userRegistry;
    FakeFontRegistry processRegistry;
    Settings settings { sandbox.path(QStringLiteral("defaults.json")) };
    StateBuilder builder;

    // With a store in the sandbox's data folder, or none when storePath names a place where no file can
    // be made.
    std::unique_ptr<AppState> make(std::optional<QString> storePath = std::nullopt)
    {
        return builder.withScheduler(&scheduler)
            .withSettings(&settings)
            .withStorePath(storePath.value_or(FontIndexStore::defaultURL()))
            .withRegistries(&userRegistry, &processRegistry)
            .build();
    }
    std::unique_ptr<AppState> makeWithoutStore()
    {
        // A file stands where the store's folder should be.
        const QString notAFolder = sandbox.path(QStringLiteral("not-a-folder"));
        if (QFile file(notAFolder); file.open(QIODevice::WriteOnly))
            file.close();
        return make(notAFolder + QStringLiteral("/index.sqlite"));
    }
};

// A face as the tests describe it; everything left out takes an ordinary value.
struct Face {
    QString family = {};
    QString postScriptName = {}; // empty: the family without spaces, "-" and the style
    QString style = QStringLiteral("Regular");
    int cssWeight = 400;
    bool italic = false;
    FontClass classification = FontClass::sans;
    bool variable = false;
    bool color = false;
    bool monospace = false;
    quint64 scriptMask = 1;
    QString filePath = {}; // empty: a made-up path from the PostScript name
    std::optional<QString> foundry = {};
    std::optional<QString> designer = {};
    quint16 fsType = 0;
    qint64 fileSize = 0;
};

inline FontRecord record(const Face& face)
{
    FontRecord r;
    r.family = face.family;
    r.postScriptName = face.postScriptName.isEmpty()
        ? QString(face.family).remove(QLatin1Char(' ')) + QLatin1Char('-') + face.style
        : face.postScriptName;
    r.style = face.style;
    r.filePath = face.filePath.isEmpty()
        ? QStringLiteral("/usr/share/fonts/") + r.postScriptName + QStringLiteral(".otf")
        : face.filePath;
    r.weight = face.cssWeight <= 400 ? (face.cssWeight - 400) / 300.0 : (face.cssWeight - 400) / 500.0;
    r.isItalic = face.italic;
    r.classification = face.classification;
    r.isVariable = face.variable;
    r.isColor = face.color;
    r.isMonospace = face.monospace;
    r.scriptMask = face.scriptMask;
    r.foundry = face.foundry;
    r.designer = face.designer;
    r.fsType = face.fsType;
    r.fileSize = face.fileSize;
    return r;
}

inline QList<FontRecord> records(const QList<Face>& faces)
{
    QList<FontRecord> result;
    for (const Face& face : faces)
        result.append(record(face));
    return result;
}

inline QStringList names(const QList<FontFamily>& families)
{
    QStringList result;
    for (const FontFamily& family : families)
        result.append(family.name);
    return result;
}

// Family names in the order given, each with its faces' PostScript names: "Name: Ps1, Ps2".
inline QStringList namesWithFaces(const QList<FontFamily>& families)
{
    QStringList result;
    for (const FontFamily& family : families) {
        QStringList faces;
        for (const FontRecord& face : family.faces)
            faces.append(face.postScriptName);
        result.append(family.name + QStringLiteral(": ") + faces.join(QStringLiteral(", ")));
    }
    return result;
}

inline QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace library_test

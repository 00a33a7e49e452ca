// Start-up work that grows with the number of watched folders: reading "watched-folders.json" and the
// first rescan of every folder (one font file each, registries that accept everything at once), for
// 1,000 and 10,000 folders in a throw-away home. Target: 10,000 folders add under 1 s.
#include "library/ActivationManager.h"
#include "library/FolderLibrary.h"
#include "library/GlyphoraJson.h"
#include "library/WatchedFolder.h"
#include "platform/FontRegistry.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class AcceptingRegistry final : public FontRegistry {
public:
    QCoro::Task<QList<Error>> registerFiles(QStringList) override { co_return QList<Error>(); }
    QCoro::Task<QList<Error>> unregisterFiles(QStringList) override { co_return QList<Error>(); }
};

// Milliseconds from reading the saved list to the end of the first rescan.
double startUp(const QString& root, int count)
{
    QJsonArray saved;
    for (int i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/folders-%1/Dossier %2").arg(count).arg(i);
        QDir().mkpath(folder);
        QFile font(folder + QStringLiteral("/Police.otf"));
        font.open(QIODevice::WriteOnly);
        saved.append(WatchedFolder {
            QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QLatin1Char('0')), folder, i % 2 == 0, false }
                         .toJson());
    }
    GlyphoraJson::writeAtomically(FolderLibrary::stateFilePath(), GlyphoraJson::encode(saved));

    AcceptingRegistry system;
    AcceptingRegistry previews;
    ActivationManager activation(system);
    QElapsedTimer clock;
    clock.start();
    FolderLibrary library(activation, previews);
    QCoro::waitFor(library.rescanAll());
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (library.files().size() != count)
        std::fprintf(stderr, "only %lld of %d folders listed\n", static_cast<long long>(library.files().size()), count);
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    for (const char* variable : { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME" })
        qputenv(variable, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(variable)));
    QCoreApplication app(argc, argv);
    QDir().mkpath(home.path() + QStringLiteral("/XDG_DATA_HOME/Glyphora"));

    const double none = startUp(home.path(), 0);
    const double thousand = startUp(home.path(), 1000);
    const double tenThousand = startUp(home.path(), 10000);
    std::printf("watched folders, start-up to the end of the first rescan (0 folders: %.0f ms)\n", none);
    std::printf("  1,000 folders   %8.0f ms added\n", thousand - none);
    std::printf("  10,000 folders  %8.0f ms added   target < 1000 ms: %s\n", tenThousand - none,
        tenThousand - none < 1000 ? "met" : "missed");
    return 0;
}

// The Google Fonts state: the catalogue from its cache or the network, the installed families, installs
// and removals.
#include "app/AppState.h"

#include "app/LibraryState.h"

#include "bridge/HostApps.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "library/ActivationManager.h"
#include "platform/Cancellation.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent>

#include <algorithm>

namespace {

// Runs on a worker: a rename into the freedesktop Trash. Nothing on success, the reason otherwise.
std::optional<QString> moveToTrash(const QString& folder)
{
    QFile file(folder);
    if (file.moveToTrash())
        return std::nullopt;
    const QString reason = file.errorString();
    return reason.isEmpty() ? AppState::tr("raison inconnue") : reason;
}

} // namespace

// Two sources in order: the disk cache, read on the user-initiated pool and only while nothing is
// in memory, then the network. The QPointer is checked after each await because the state may be
// destroyed while the coroutine waits.
QCoro::Task<> AppState::loadGoogleCatalog(bool force)
{
    QPointer<AppState> self(this);
    if (m_googleCatalog.isEmpty()) {
        QFuture<std::optional<QList<GoogleFontFamily>>> reading
            = QtConcurrent::run(m_userInitiatedPool, &GoogleFontsCatalog::readCache);
        std::optional<QList<GoogleFontFamily>> cached = co_await reading;
        if (!self)
            co_return;
        // Even an empty list is taken; it does not count as a catalogue at hand below.
        if (cached)
            setGoogleCatalog(*cached);
    }
    const std::optional<double> age = GoogleFontsCatalog::cachedCatalogAge();
    // The fetch is skipped only when a cache age exists, the call is not forced, the age counts as
    // fresh and a catalogue is in memory. If any one is missing, for instance no cache file and so
    // no age, the fetch goes ahead.
    if (age && !force && GoogleFontsCatalog::isFresh(*age) && !m_googleCatalog.isEmpty())
        co_return;
    // The flag is set before the fetch is awaited, so a second call arriving meanwhile returns
    // here and at most one fetch runs at a time.
    if (m_googleCatalogLoading)
        co_return;

    setGoogleCatalogLoading(true);
    GoogleFontsCatalog::CatalogResult result = co_await GoogleFontsCatalog::fetchCatalog(m_httpClient, m_utilityPool);
    if (!self)
        co_return;
    if (!result.error) {
        setGoogleCatalog(result.families);
        setGoogleCatalogError(std::nullopt);
    } else if (m_googleCatalog.isEmpty()) {
        // A stale catalogue on screen stays there without an error.
        setGoogleCatalogError(result.error->description());
    }
    // Reached on success and on failure alike, so the flag never stays set while the state lives.
    setGoogleCatalogLoading(false);
}

// Each entry of the install folder, hidden and system ones included, counts as installed only when
// installedFontFiles finds font files for it. Names are stored in NFC so they compare with the NFC
// catalogue keys.
void AppState::refreshGoogleInstalled()
{
    QSet<QString> installed;
    const QStringList entries = QDir(GoogleFontsCatalog::installRoot())
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        if (!GoogleFontsCatalog::installedFontFiles(name).isEmpty())
            installed.insert(Text::nfc(name));
    }
    // The set is replaced whole, so a folder removed since the last call drops out.
    m_googleInstalledFolders = installed;
    nameGoogleInstalledFamilies();
}

// Maps install folders back to catalogue names: a family "A/B" lives in folder "A-B", so when
// "A-B" is installed the set gets "A/B". A folder that no catalogue family maps to is listed under
// the folder's own name.
void AppState::nameGoogleInstalledFamilies()
{
    // A family is looked up by its name everywhere; its folder's name differs when the name holds "/".
    QSet<QString> families;
    QSet<QString> claimed;
    for (const GoogleFontFamily& family : std::as_const(m_googleCatalog)) {
        const QString key = Text::nfc(family.family);
        QString folder = key;
        folder.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (m_googleInstalledFolders.contains(folder)) {
            families.insert(key);
            claimed.insert(folder);
        }
    }
    for (const QString& folder : std::as_const(m_googleInstalledFolders)) {
        if (!claimed.contains(folder))
            families.insert(folder);
    }
    setGoogleInstalledFamilies(families);
}

QCoro::Task<> AppState::installGoogleFamily(GoogleFontFamily family)
{
    const QString key = Text::nfc(family.family);
    // A family already in the progress map has an install under way, so a repeated request is
    // ignored.
    if (m_googleInstallProgress.contains(key))
        co_return;
    // Maps are copied, changed and handed whole to their setters. The entry at 0 is in place
    // before any await, which the check above relies on, and an earlier error for the family is
    // cleared.
    ProgressMap progress = m_googleInstallProgress;
    progress.insert(key, 0);
    setGoogleInstallProgress(progress);
    ErrorMap errors = m_googleInstallErrors;
    if (errors.remove(key) > 0)
        setGoogleInstallErrors(errors);

    QPointer<AppState> self(this);
    // May be called from any thread: each report is carried to the main thread on its own, and one that
    // arrives after the install ended brings no entry back.
    const GoogleFontsCatalog::ProgressHandler onProgress = [self, key](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, fraction] {
                if (!self || !self->m_googleInstallProgress.contains(key))
                    return;
                ProgressMap progress = self->m_googleInstallProgress;
                // A report outside 0…1 is pulled in: 1.2 shows as 1.0 and -0.1 as 0.
                progress.insert(key, std::clamp(fraction, 0.0, 1.0));
                self->setGoogleInstallProgress(progress);
            },
            Qt::QueuedConnection);
    };
    // Kept under the same NFC key while the download is awaited, so cancelGoogleInstall can reach
    // it.
    const auto cancellation = std::make_shared<Cancellation>();
    m_googleInstallCancellations.insert(key, cancellation);
    const GoogleFontsCatalog::DownloadResult download = co_await GoogleFontsCatalog::download(
        m_httpClient, family.family, onProgress, m_userInitiatedPool, cancellation);
    if (!self)
        co_return;
    m_googleInstallCancellations.remove(key);
    const QString name = family.shownName();

    // A cancel drops the progress entry without recording an error, and its notice is not flagged
    // as one. Any other failure is stored in the error map under the key and shown flagged.
    if (download.error && download.error->kind == GoogleFontsCatalog::CatalogError::Kind::cancelled) {
        progress = m_googleInstallProgress;
        progress.remove(key);
        setGoogleInstallProgress(progress);
        setNotice(Notice { tr("Installation de « %1 » annulée.").arg(name), false });
        co_return;
    }
    if (download.error) {
        progress = m_googleInstallProgress;
        progress.remove(key);
        setGoogleInstallProgress(progress);
        const QString description = download.error->description();
        errors = m_googleInstallErrors;
        errors.insert(key, description);
        setGoogleInstallErrors(errors);
        setNotice(Notice { tr("Installation de « %1 » impossible : %2").arg(name, description), true });
        co_return;
    }

    // The progress entry stays until activation returns. It is then removed and the installed set
    // re-read whatever activation answers, so a refused activation still leaves the family listed
    // as installed.
    const bool activated = co_await m_activation->activate(download.files);
    if (!self)
        co_return;
    progress = m_googleInstallProgress;
    progress.remove(key);
    setGoogleInstallProgress(progress);
    refreshGoogleInstalled();
    co_await library().refreshRegisteredFonts();
    if (!self)
        co_return;
    if (activated) {
        const int count = static_cast<int>(download.files.size());
        // Resolve reads its fonts once, at launch; nothing else here needs telling.
        const QString text = m_hostApps->isInstalled(HostApp::davinciResolve)
            ? tr("« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications. "
                 "Relancez DaVinci Resolve pour l'y voir.",
                  nullptr, count)
            : tr("« %1 » installée (%n fichiers) : disponible dans Glyphora et dans vos autres applications.",
                  nullptr, count);
        setNotice(Notice { text.arg(name), false });
    } else {
        const QString reason = m_activation->lastError().value_or(tr("raison inconnue"));
        setNotice(Notice {
            tr("« %1 » téléchargée, mais le système a refusé une partie de l'enregistrement : %2.").arg(name, reason),
            true });
    }
}

void AppState::cancelGoogleInstall(const QString& family)
{
    // An unknown key gives a null pointer from value(), so cancelling a family with no install
    // under way does nothing. The name is normalised as it was at insertion.
    if (const std::shared_ptr<Cancellation> cancellation = m_googleInstallCancellations.value(Text::nfc(family)))
        cancellation->cancel();
}

QCoro::Task<> AppState::removeGoogleFamily(GoogleFontFamily family)
{
    // Both taken now, before any wait. A name that cannot be a folder of the install folder ("", "..")
    // names nothing to remove.
    const std::optional<QString> folder = GoogleFontsCatalog::familyFolder(family.family);
    const QStringList paths = GoogleFontsCatalog::installedFontFiles(family.family);
    const QString name = family.shownName();

    QPointer<AppState> self(this);
    // Deactivation comes first, and its answer is not examined.
    co_await m_activation->deactivate(paths);
    if (!self)
        co_return;
    std::optional<QString> failure;
    // Without a usable folder the paths were still deactivated. The failure then reports the
    // unusable name, and no move is tried.
    if (!folder) {
        failure = GoogleFontsCatalog::CatalogError::unusableName(family.family).description();
    } else {
        QFuture<std::optional<QString>> moving = QtConcurrent::run(m_utilityPool, &moveToTrash, *folder);
        failure = co_await moving;
    }
    if (!self)
        co_return;
    if (failure) {
        setNotice(Notice {
            tr("« %1 » désactivée, mais le dossier n'a pas pu aller à la Corbeille : %2").arg(name, *failure), true });
    } else {
        setNotice(Notice { tr("« %1 » retirée. Les fichiers sont dans la Corbeille.").arg(name), false });
    }
    refreshGoogleInstalled();
    co_await library().refreshRegisteredFonts();
}

void AppState::stepGoogle(int delta)
{
    // Works on a copy of the arrow list. With no selection, or one not in the list, current stays
    // empty and index() alone picks the family reached.
    const QList<GoogleFontFamily> families = m_googleArrowFamilies;
    if (families.isEmpty())
        return;
    std::optional<qsizetype> current;
    if (m_googleSelectedFamily) {
        for (qsizetype i = 0; i < families.size(); ++i) {
            if (Text::canonicallyEqual(families.at(i).family, *m_googleSelectedFamily)) {
                current = i;
                break;
            }
        }
    }
    const GoogleFontFamily reached = families.at(index(current, delta, families.size()));
    setGoogleSelectedFamily(reached.family);
    // The focus step grows by one from the previous focus, or starts at 1, so each move gives a
    // new focus value even when the family reached is the same.
    setKeyboardFocus(KeyboardFocus { reached.family, (m_keyboardFocus ? m_keyboardFocus->step : 0) + 1 });
    if (!m_shuffleActive)
        return;
    // Only a family installed in the library can be applied; otherwise the feedback says to install it.
    const auto installed = library().familyByName().constFind(Text::nfc(reached.family));
    if (installed != library().familyByName().constEnd()) {
        applyShuffled(installed->representative());
        return;
    }
    setApplyFeedback(HostBridge::ApplyResult::failed(
        tr("« %1 » n'est pas installée : installez-la pour l'appliquer.").arg(reached.shownName())));
}

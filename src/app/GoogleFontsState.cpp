/*
 * Holds the observable Google Fonts state and runs its asynchronous jobs. The catalogue comes
 * first from the cache, then from the network in loadGoogleCatalog. refreshGoogleInstalled scans
 * the install folder into m_googleInstalledFolders, and nameGoogleInstalledFamilies maps catalogue
 * names onto those folders. followGoogleActivation then derives the inactive set from that map,
 * and it runs again on every change of the activation manager's active paths. Installs and
 * removals are coroutines that check a QPointer after each await before touching members, and end
 * by rescanning the install folder and refreshing the library.
 */
#include "app/GoogleFontsState.h"

#include "app/ComparisonSet.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/ObservedValue.h"
#include "bridge/HostApps.h"
#include "google/GoogleFontsCatalog.h"
#include "google/GooglePreviewStore.h"
#include "library/ActivationManager.h"
#include "platform/Cancellation.h"
#include "platform/Guarded.h"
#include "platform/Text.h"
#include "platform/Trash.h"
#include "similarity/GoogleIdentifyIndex.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>

// Every Services pointer that is dereferenced here must be non-null and outlive the state. The
// preview store and the identify index are built over givenClient, not httpClient.
GoogleFontsState::GoogleFontsState(const Services& services)
    : m_notices(*services.notices)
    , m_library(*services.library)
    , m_activation(*services.activation)
    , m_hostApps(*services.hostApps)
    , m_userInitiatedPool(services.userInitiatedPool)
    , m_utilityPool(services.utilityPool)
    , m_httpClient(services.httpClient)
    , m_googlePreviews(
          std::make_unique<GooglePreviewStore>(services.givenClient, services.userInitiatedPool, services.scheduler))
    , m_googleIdentify(std::make_unique<GoogleIdentifyIndex>(services.givenClient, services.userInitiatedPool))
{
    // Keeps googleInactiveFamilies in step with the active paths without any caller having to ask.
    connect(&m_activation, &ActivationManager::activePathsChanged, this, &GoogleFontsState::followGoogleActivation);
}

GoogleFontsState::~GoogleFontsState() = default;

void GoogleFontsState::setGoogleCatalog(const QList<GoogleFontFamily>& catalog)
{
    // An identical reload changes nothing: no rescan of names and no signal.
    if (catalog == m_googleCatalog)
        return;
    m_googleCatalog = catalog;
    // The installed set first: views told of the new catalogue read it at once.
    nameGoogleInstalledFamilies();
    emit googleCatalogChanged();
}

void GoogleFontsState::setGoogleCatalogLoading(bool loading)
{
    ObservedValue::assign(this, m_googleCatalogLoading, loading, &GoogleFontsState::googleCatalogLoadingChanged);
}

void GoogleFontsState::setGoogleCatalogError(const std::optional<QString>& error)
{
    ObservedValue::assign(this, m_googleCatalogError, error, &GoogleFontsState::googleCatalogErrorChanged);
}

void GoogleFontsState::setGoogleInstalledFamilies(const QSet<QString>& families)
{
    ObservedValue::assign(this, m_googleInstalledFamilies, families, &GoogleFontsState::googleInstalledFamiliesChanged);
}

// A family counts as inactive when none of its folder's files is in the active set. For example, a
// folder with two files, one of them active, leaves the family active. An empty file list also
// makes none_of true.
void GoogleFontsState::followGoogleActivation()
{
    const QSet<QString> active = m_activation.activePaths();
    QSet<QString> inactive;
    for (auto family = m_googleFamilyFolders.cbegin(); family != m_googleFamilyFolders.cend(); ++family) {
        const QStringList files = m_googleInstalledFolders.value(family.value());
        if (std::none_of(files.cbegin(), files.cend(), [&](const QString& file) { return active.contains(file); }))
            inactive.insert(family.key());
    }
    ObservedValue::assign(this, m_googleInactiveFamilies, inactive, &GoogleFontsState::googleInactiveFamiliesChanged);
}

void GoogleFontsState::setGoogleInstallProgress(const ProgressMap& progress)
{
    ObservedValue::assign(this, m_googleInstallProgress, progress, &GoogleFontsState::googleInstallProgressChanged);
}

void GoogleFontsState::setGoogleInstallErrors(const ErrorMap& errors)
{
    ObservedValue::assign(this, m_googleInstallErrors, errors, &GoogleFontsState::googleInstallErrorsChanged);
}

void GoogleFontsState::setGoogleSelectedFamily(const std::optional<QString>& family)
{
    ObservedValue::assign(this, m_googleSelectedFamily, family, &GoogleFontsState::googleSelectedFamilyChanged);
}

void GoogleFontsState::setGoogleCompare(const QStringList& families)
{
    ObservedValue::assign(this, m_googleCompare, families, &GoogleFontsState::googleCompareChanged);
}

void GoogleFontsState::setGoogleFocusFamily(const std::optional<QString>& family)
{
    ObservedValue::assign(this, m_googleFocusFamily, family, &GoogleFontsState::googleFocusFamilyChanged);
}

void GoogleFontsState::toggleGoogleCompare(QString family)
{
    // The signal fires only when ComparisonSet::toggle reports a change, so a refused fifth entry
    // emits nothing.
    if (ComparisonSet::toggle(m_googleCompare, family))
        emit googleCompareChanged();
}

QCoro::Task<> GoogleFontsState::loadGoogleCatalog(bool force)
{
    // The state may be destroyed while suspended; every resumption checks `self` before using
    // members.
    QPointer<GoogleFontsState> self(this);
    // A refresh the user asks for is also a new chance for the previews that failed.
    if (force)
        m_googlePreviews->retryFailed();
    if (m_googleCatalog.isEmpty()) {
        // A cache that cannot be read is no cache: the catalogue is fetched below, and its failure said there.
        auto reading = Guarded::result(
            this, m_userInitiatedPool, &GoogleFontsCatalog::readCache, [](const Guarded::Failure&) {});
        // The outer optional is empty when the guarded read fails, and the inner one is empty when
        // there is no cache to read; either way the download below is left to fill the catalogue.
        const std::optional<std::optional<QList<GoogleFontFamily>>> read = co_await reading;
        if (!self)
            co_return;
        // Even an empty list is taken; it does not count as a catalogue at hand
        // below.
        if (read && *read)
            setGoogleCatalog(**read);
    }
    const std::optional<double> age = GoogleFontsCatalog::cachedCatalogAge();
    // For example, with a fresh cache whose list was empty, the catalogue is still empty, so the
    // download still runs.
    if (age && !force && GoogleFontsCatalog::isFresh(*age) && !m_googleCatalog.isEmpty())
        co_return;
    // Checked after the cache-read await, so of two overlapping calls only the first downloads.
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
        setGoogleCatalogError(result.error->description());
    } else {
        // The catalogue on screen stays, and the notice says that it is not the latest one.
        m_notices.setNotice(Notices::Notice {
            tr("Le catalogue Google Fonts n'a pas pu être rafraîchi : %1").arg(result.error->description()), true });
    }
    // Reached on all three outcomes; only a destroyed state skips it.
    setGoogleCatalogLoading(false);
}

void GoogleFontsState::refreshGoogleInstalled()
{
    QHash<QString, QStringList> installed;
    // Hidden and system entries are listed too; only entries holding font files are kept, keyed by
    // their NFC name.
    const QStringList entries = QDir(GoogleFontsCatalog::installRoot())
                                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : entries) {
        const QStringList files = GoogleFontsCatalog::installedFontFiles(name);
        if (!files.isEmpty())
            installed.insert(Text::nfc(name), files);
    }
    m_googleInstalledFolders = installed;
    nameGoogleInstalledFamilies();
}

// For example, the family "A/B" is looked for in the folder "A-B"; if found, "A/B" maps to "A-B".
// An unclaimed folder "X" then maps to itself. `claimed` stops a folder already matched from also
// appearing under its folder name.
void GoogleFontsState::nameGoogleInstalledFamilies()
{
    // A family is looked up by its name everywhere; its folder's name differs
    // when the name holds "/".
    QHash<QString, QString> families;
    QSet<QString> claimed;
    for (const GoogleFontFamily& family : std::as_const(m_googleCatalog)) {
        const QString key = Text::nfc(family.family);
        QString folder = key;
        folder.replace(QLatin1Char('/'), QLatin1Char('-'));
        if (m_googleInstalledFolders.contains(folder)) {
            families.insert(key, folder);
            claimed.insert(folder);
        }
    }
    for (auto folder = m_googleInstalledFolders.cbegin(); folder != m_googleInstalledFolders.cend(); ++folder) {
        if (!claimed.contains(folder.key()))
            families.insert(folder.key(), folder.key());
    }
    m_googleFamilyFolders = families;
    // Before the installed set: a view told of a family newly installed reads at once whether it is active.
    followGoogleActivation();
    const QList<QString> names = families.keys();
    // The installed set is exactly the map's keys: catalogue names plus unclaimed folder names.
    setGoogleInstalledFamilies(QSet<QString>(names.cbegin(), names.cend()));
}

QCoro::Task<> GoogleFontsState::installGoogleFamily(GoogleFontFamily family)
{
    const QString key = Text::nfc(family.family);
    // The progress entry is the running marker: it is set before the first await, so a second call
    // for the same family returns here at once.
    if (m_googleInstallProgress.contains(key))
        co_return;
    ProgressMap progress = m_googleInstallProgress;
    progress.insert(key, 0);
    setGoogleInstallProgress(progress);
    ErrorMap errors = m_googleInstallErrors;
    // A new attempt clears the family's previous error, emitting only if there was one.
    if (errors.remove(key) > 0)
        setGoogleInstallErrors(errors);

    QPointer<GoogleFontsState> self(this);
    // May be called from any thread: each report is carried to the main thread on
    // its own, and one that arrives after the install ended brings no entry back.
    const GoogleFontsCatalog::ProgressHandler onProgress = [self, key](double fraction) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, fraction] {
                // The entry is gone once the install ends, so a late report is dropped instead of
                // bringing the progress back. Fractions are clamped, so 1.2 shows as 1.0.
                if (!self || !self->m_googleInstallProgress.contains(key))
                    return;
                ProgressMap updated = self->m_googleInstallProgress;
                updated.insert(key, std::clamp(fraction, 0.0, 1.0));
                self->setGoogleInstallProgress(updated);
            },
            Qt::QueuedConnection);
    };
    const auto cancellation = std::make_shared<Cancellation>();
    // Stored under the same NFC key that cancelGoogleInstall looks up.
    m_googleInstallCancellations.insert(key, cancellation);
    const GoogleFontsCatalog::DownloadResult download = co_await GoogleFontsCatalog::download(
        m_httpClient, family.family, onProgress, m_userInitiatedPool, cancellation);
    if (!self)
        co_return;
    // Removed before the outcome is examined, so a cancel arriving from here on finds nothing to
    // cancel.
    m_googleInstallCancellations.remove(key);
    const QString name = family.shownName();

    // A cancellation only drops the progress; unlike a failure, it records no error and its notice
    // is not an error.
    if (download.error && download.error->kind == GoogleFontsCatalog::CatalogError::Kind::cancelled) {
        progress = m_googleInstallProgress;
        progress.remove(key);
        setGoogleInstallProgress(progress);
        m_notices.setNotice(Notices::Notice { tr("Installation de « %1 » annulée.").arg(name), false });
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
        m_notices.setNotice(
            Notices::Notice { tr("Installation de « %1 » impossible : %2").arg(name, description), true });
        co_return;
    }

    // The mark is taken before activation and handed to postOutcome with the outcome notice.
    const quint64 mark = m_notices.errorMark();
    const bool activated = co_await m_activation.activate(download.files);
    if (!self)
        co_return;
    // The progress entry stays through activation and is removed only once it has finished, before
    // the rescan.
    progress = m_googleInstallProgress;
    progress.remove(key);
    setGoogleInstallProgress(progress);
    refreshGoogleInstalled();
    co_await m_library.refreshRegisteredFonts();
    if (!self)
        co_return;
    if (activated) {
        // The file count feeds the %n plural form of the translated text.
        const int count = static_cast<int>(download.files.size());
        // Resolve reads its fonts once, at launch; nothing else here needs telling.
        const QString text = m_hostApps.isInstalled(HostApp::davinciResolve)
            ? tr("« %1 » installée (%n fichiers) : disponible dans Glyphora "
                 "et dans vos autres "
                 "applications. Relancez DaVinci Resolve pour l'y voir.",
                nullptr, count)
            : tr("« %1 » installée (%n fichiers) : disponible dans "
                 "Glyphora et dans vos autres applications.",
                nullptr, count);
        m_notices.postOutcome(Notices::Notice { text.arg(name), false }, mark);
    } else {
        // Falls back to a generic reason when the activation manager recorded no error.
        const QString reason = m_activation.lastError().value_or(tr("raison inconnue"));
        m_notices.postOutcome(Notices::Notice { tr("« %1 » téléchargée, mais le système a refusé une partie "
                                                   "de l'enregistrement : %2.")
                                                    .arg(name, reason),
                                  true },
            mark);
    }
}

void GoogleFontsState::cancelGoogleInstall(const QString& family)
{
    // A no-op when no install of that family is running.
    if (const std::shared_ptr<Cancellation> cancellation = m_googleInstallCancellations.value(Text::nfc(family)))
        cancellation->cancel();
}

QCoro::Task<> GoogleFontsState::removeGoogleFamily(GoogleFontFamily family)
{
    // Both taken now, before any wait. A name that cannot be a folder of the
    // install folder ("", "..") names nothing to remove.
    const std::optional<QString> folder = GoogleFontsCatalog::familyFolder(family.family);
    // Paths are taken from the name itself, so deactivation runs even when the name yields no
    // usable folder.
    const QStringList paths = GoogleFontsCatalog::installedFontFiles(family.family);
    const QString name = family.shownName();

    QPointer<GoogleFontsState> self(this);
    const quint64 mark = m_notices.errorMark();
    co_await m_activation.deactivate(paths);
    if (!self)
        co_return;
    std::optional<QString> failure;
    if (!folder) {
        failure = GoogleFontsCatalog::CatalogError::unusableName(family.family).description();
    } else {
        std::optional<QString> thrown;
        // Trash::move runs on the utility pool and returns an optional failure text. If the
        // guarded call itself fails, its reason is caught in `thrown`.
        auto moving = Guarded::result(
            this, m_utilityPool, [folder = *folder] { return Trash::move(folder); },
            [&thrown](const Guarded::Failure& trashing) { thrown = trashing.reason; });
        const std::optional<std::optional<QString>> moved = co_await moving;
        if (!self)
            co_return;
        // A completed move gives its own result (nothing on success); a failed call gives the
        // caught reason.
        failure = moved ? *moved : thrown;
    }
    if (!self)
        co_return;
    if (failure) {
        m_notices.postOutcome(Notices::Notice { tr("« %1 » désactivée, mais le dossier n'a "
                                                   "pas pu aller à la Corbeille : %2")
                                                    .arg(name, *failure),
                                  true },
            mark);
    } else {
        m_notices.postOutcome(
            Notices::Notice { tr("« %1 » retirée. Les fichiers sont dans la Corbeille.").arg(name), false }, mark);
    }
    // Rescanned on both outcomes. A folder the Trash refused stays installed, and with its files
    // deactivated it shows up in the inactive set.
    refreshGoogleInstalled();
    co_await m_library.refreshRegisteredFonts();
}

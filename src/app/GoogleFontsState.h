#pragma once

#include "google/GoogleFontFamily.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ActivationManager;
class Cancellation;
class GoogleIdentifyIndex;
class GooglePreviewStore;
class HostApps;
class HttpClient;
class LibraryState;
class Notices;
class QThreadPool;
class Scheduler;

// The Google Fonts side of the state: the catalogue from its cache or the
// network, the installed families, installs and removals, and the pane's
// selection and comparison. Maps and sets are keyed by
// `GoogleFontFamily::family` (NFC).
class GoogleFontsState : public QObject {
    Q_OBJECT

    Q_PROPERTY(QList<GoogleFontFamily> googleCatalog READ googleCatalog NOTIFY googleCatalogChanged)
    Q_PROPERTY(bool googleCatalogLoading READ googleCatalogLoading NOTIFY googleCatalogLoadingChanged)
    Q_PROPERTY(std::optional<QString> googleCatalogError READ googleCatalogError NOTIFY googleCatalogErrorChanged)
    Q_PROPERTY(QSet<QString> googleInstalledFamilies READ googleInstalledFamilies NOTIFY googleInstalledFamiliesChanged)
    Q_PROPERTY(QSet<QString> googleInactiveFamilies READ googleInactiveFamilies NOTIFY googleInactiveFamiliesChanged)
    Q_PROPERTY(GoogleFontsState::ProgressMap googleInstallProgress READ googleInstallProgress WRITE
            setGoogleInstallProgress NOTIFY googleInstallProgressChanged)
    Q_PROPERTY(GoogleFontsState::ErrorMap googleInstallErrors READ googleInstallErrors WRITE setGoogleInstallErrors
            NOTIFY googleInstallErrorsChanged)
    Q_PROPERTY(std::optional<QString> googleSelectedFamily READ googleSelectedFamily WRITE setGoogleSelectedFamily
            NOTIFY googleSelectedFamilyChanged)
    Q_PROPERTY(QStringList googleCompare READ googleCompare WRITE setGoogleCompare NOTIFY googleCompareChanged)
    Q_PROPERTY(std::optional<QString> googleFocusFamily READ googleFocusFamily WRITE setGoogleFocusFamily NOTIFY
            googleFocusFamilyChanged)

public:
    using ProgressMap = QHash<QString, double>; // Google family → 0…1
    using ErrorMap = QHash<QString, QString>; // Google family → error text

    // What the Google Fonts side is built over, all of it kept for longer than it.
    struct Services {
        Notices* notices = nullptr;
        LibraryState* library = nullptr;
        ActivationManager* activation = nullptr;
        HostApps* hostApps = nullptr;
        Scheduler* scheduler = nullptr;
        QThreadPool* userInitiatedPool = nullptr;
        QThreadPool* utilityPool = nullptr;
        // The catalogue and the installs use httpClient. The preview fonts and the identify index use
        // givenClient, the one the state was given, or make their own when it is null.
        std::shared_ptr<HttpClient> httpClient;
        std::shared_ptr<HttpClient> givenClient;
    };

    explicit GoogleFontsState(const Services& services);
    ~GoogleFontsState() override;

    // The catalogue as last read from its cache or downloaded, in the order of
    // the metadata.
    const QList<GoogleFontFamily>& googleCatalog() const { return m_googleCatalog; }
    bool googleCatalogLoading() const { return m_googleCatalogLoading; }
    const std::optional<QString>& googleCatalogError() const { return m_googleCatalogError; }
    const QSet<QString>& googleInstalledFamilies() const { return m_googleInstalledFamilies; }
    // The installed families none of whose font files is active for the other applications: their files
    // stay in the install folder, deactivated (a removal whose Trash refused the folder, a folder put
    // there by hand). Follows the active set.
    const QSet<QString>& googleInactiveFamilies() const { return m_googleInactiveFamilies; }
    const ProgressMap& googleInstallProgress() const { return m_googleInstallProgress; }
    void setGoogleInstallProgress(const ProgressMap& progress);
    const ErrorMap& googleInstallErrors() const { return m_googleInstallErrors; }
    void setGoogleInstallErrors(const ErrorMap& errors);
    const std::optional<QString>& googleSelectedFamily() const { return m_googleSelectedFamily; }
    void setGoogleSelectedFamily(const std::optional<QString>& family);
    const QStringList& googleCompare() const { return m_googleCompare; }
    void setGoogleCompare(const QStringList& families);
    const std::optional<QString>& googleFocusFamily() const { return m_googleFocusFamily; }
    void setGoogleFocusFamily(const std::optional<QString>& family);
    // The families the Google Fonts pane shows, in display order, for keyboard
    // stepping; not observed.
    const QList<GoogleFontFamily>& googleArrowFamilies() const { return m_googleArrowFamilies; }
    void setGoogleArrowFamilies(const QList<GoogleFontFamily>& families) { m_googleArrowFamilies = families; }
    // The one store of preview fonts of uninstalled Google families, for the life
    // of the state.
    GooglePreviewStore& googlePreviews() const { return *m_googlePreviews; }
    // The one index of Google families prepared for identification, for the life
    // of the state.
    GoogleIdentifyIndex& googleIdentify() const { return *m_googleIdentify; }

    // Fills the catalogue: from the cache file when the catalogue is empty; then,
    // unless the cache is at most seven days old, the call is not forced and a
    // catalogue is at hand, downloads it (one download at a time). A failed
    // download is the catalogue's error when no catalogue is at hand, else an
    // error notice over the catalogue that stays. A forced call also ends the
    // waits of the previews that failed.
    QCoro::Task<> loadGoogleCatalog(bool force);
    // Recomputes the installed set from the install folder: the folders holding a
    // .ttf or .otf file, each under the name of the catalogue families installed
    // there (a "/" of a name is a "-" in its folder's), or under its own name
    // when no family of the catalogue claims it.
    void refreshGoogleInstalled();
    // Starts an install unless one of the family runs: download with progress,
    // activation of the installed files for every application, re-sync, notice.
    // Returns at once; the task is there for callers that want to wait.
    QCoro::Task<> installGoogleFamily(GoogleFontFamily family);
    // Stops the family's install under way, if any, before it replaces anything:
    // a previous install stays as it was, the progress goes, no error is recorded
    // and a notice says so. Too late once the new files are in place (the install
    // then completes).
    void cancelGoogleInstall(const QString& family);
    // Deactivates the family's installed files and moves its folder to the Trash,
    // with a notice.
    QCoro::Task<> removeGoogleFamily(GoogleFontFamily family);
    // The comparison set (at most four entries; a fifth is refused silently).
    void toggleGoogleCompare(QString family);

signals:
    void googleCatalogChanged();
    void googleCatalogLoadingChanged();
    void googleCatalogErrorChanged();
    void googleInstalledFamiliesChanged();
    void googleInactiveFamiliesChanged();
    void googleInstallProgressChanged();
    void googleInstallErrorsChanged();
    void googleSelectedFamilyChanged();
    void googleCompareChanged();
    void googleFocusFamilyChanged();

private:
    void setGoogleCatalog(const QList<GoogleFontFamily>& catalog);
    void setGoogleCatalogLoading(bool loading);
    void setGoogleCatalogError(const std::optional<QString>& error);
    void setGoogleInstalledFamilies(const QSet<QString>& families);
    // The installed set from the installed folders and the catalogue.
    void nameGoogleInstalledFamilies();
    // The inactive set from the installed folders' font files and the active set.
    void followGoogleActivation();

    Notices& m_notices;
    LibraryState& m_library;
    ActivationManager& m_activation;
    HostApps& m_hostApps;
    QThreadPool* m_userInitiatedPool;
    QThreadPool* m_utilityPool;
    std::shared_ptr<HttpClient> m_httpClient;
    std::unique_ptr<GooglePreviewStore> m_googlePreviews;
    std::unique_ptr<GoogleIdentifyIndex> m_googleIdentify;
    QList<GoogleFontFamily> m_googleCatalog;
    QList<GoogleFontFamily> m_googleArrowFamilies;
    bool m_googleCatalogLoading = false;
    std::optional<QString> m_googleCatalogError;
    QSet<QString> m_googleInstalledFamilies;
    QSet<QString> m_googleInactiveFamilies;
    // The install folder's entries holding fonts, by name (NFC), with their font files.
    QHash<QString, QStringList> m_googleInstalledFolders;
    QHash<QString, QString> m_googleFamilyFolders; // installed family → its entry's name
    ProgressMap m_googleInstallProgress;
    ErrorMap m_googleInstallErrors;
    QHash<QString, std::shared_ptr<Cancellation>> m_googleInstallCancellations; // installs under way
    std::optional<QString> m_googleSelectedFamily;
    QStringList m_googleCompare;
    std::optional<QString> m_googleFocusFamily;
};

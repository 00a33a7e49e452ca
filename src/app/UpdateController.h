#pragma once

#include "app/UpdateFeed.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Cancellation;
class NetworkHttpClient;
class Settings;

// Checks the update feed and says what it found; it never downloads or runs anything.
//
// The feed is fetched over https only: another scheme is refused before any connection, a redirect is
// followed only to an https address of the same host, certificate errors end the check (they are never
// ignored), the answer is capped at 1 MiB and abandoned after 30 s without progress or 60 s in all. The
// last check date is written only once a feed was fetched and read.
//
// A check the user asked for reports every outcome; with automatic checks on (off by default, so no
// request leaves before the user turns them on) one runs at start-up when the last is more than 24 h old,
// then every 24 h, and reports only a newer version. Used on the thread it lives on: the main thread in the
// program, where its client and scheduler answer; the updater follows it on any other. `canCheckForUpdates`
// may be read from any thread.
class UpdateController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    static constexpr auto kAutomaticChecksKey = "updateAutomaticChecks";
    // ISO-8601, UTC.
    static constexpr auto kLastCheckDateKey = "updateLastCheckDate";
    static constexpr std::chrono::hours kCheckInterval { 24 };
    static constexpr qint64 kMaxFeedBytes = 1024 * 1024;
    static constexpr std::chrono::seconds kTimeout { 30 };
    static constexpr std::chrono::seconds kDeadline { 60 };

    struct Dependencies {
        Settings* settings = nullptr; // required
        Scheduler* scheduler = nullptr; // the program's when absent
        std::function<QDateTime()> now; // the system clock when absent
        // The certificate authorities trusted for the feed; the system's when empty (tests give their own).
        QList<QSslCertificate> trustedAuthorities;
        // Every wait of a check is cut to this (tests keep their time-outs short with it).
        std::optional<std::chrono::milliseconds> longestWait;
    };

    struct Outcome {
        enum class Kind { updateAvailable, upToDate, failed };
        Kind kind = Kind::failed;
        UpdateFeed::Release release; // updateAvailable
        QString currentVersion; // the program's version the feed was compared with
        QString error; // failed: the text the user may see
        bool userInitiated = false;
    };

    // `feed` is the address as the build gives it; `currentVersion` the dotted version compared with the
    // feed's. Starts at once: automatic checks are scheduled from here.
    UpdateController(
        const QString& feed, const QString& currentVersion, Dependencies dependencies, QObject* parent = nullptr);
    ~UpdateController() override;

    QUrl feedURL() const { return m_feed; }

    // False while a check runs.
    bool canCheckForUpdates() const { return m_canCheck.load(); }

    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Nothing before the first successful check, or when the stored value is not a date.
    std::optional<QDateTime> lastUpdateCheckDate() const;

    // The check the user asked for; does nothing while another runs.
    void checkForUpdates();

signals:
    void canCheckForUpdatesChanged();
    void lastUpdateCheckDateChanged();
    // An outcome to show the user: every outcome of a check the user asked for, only an update otherwise.
    void outcomeReady(const UpdateController::Outcome& outcome);

private:
    struct Fetched {
        QByteArray body;
        std::optional<QString> error;
    };

    void startCheck(bool userInitiated);
    QCoro::Task<> runCheck(bool userInitiated);
    QCoro::Task<Fetched> fetchFeed();
    void setCanCheck(bool can);
    // The next automatic check: after `delay`, or from the last check date when none is given.
    void scheduleAutomaticCheck(std::optional<std::chrono::milliseconds> delay = std::nullopt);
    QDateTime now() const;

    QString m_feedText;
    QUrl m_feed;
    QString m_currentVersion;
    Settings& m_settings;
    Scheduler& m_scheduler;
    std::function<QDateTime()> m_now;
    std::unique_ptr<NetworkHttpClient> m_client;
    std::shared_ptr<Cancellation> m_cancellation;
    DebouncedAction m_nextAutomaticCheck;
    std::atomic<bool> m_canCheck { true };
    bool m_destroying = false;
};

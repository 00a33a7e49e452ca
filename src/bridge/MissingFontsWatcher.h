#pragma once

#include "bridge/AppleEventRunner.h"
#include "bridge/HostApp.h"
#include "platform/Scheduler.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class HostBridge;
class Settings;

// Notices the documents the user opens in Photoshop, Illustrator or InDesign and asks the host which fonts
// they use, so the application state can activate those lying in watched folders.
//
// It follows the workspace's activations. While the last activated application is one of the three, it
// polls that host: once at the activation, then 3 s after the end of each poll (the handler included),
// on the scheduler. Before each poll it reads "autoActivateMissingFonts": only a stored false skips the
// poll; absent, true or a value of another type polls. A poll asks for the names of the open documents
// and, for the names it has not seen at the host's last successful poll, runs the host's used-fonts
// script once and hands the answer to the handler. After Effects and DaVinci Resolve are never polled.
// Every script goes through the host-script queue.
//
// Another activation ends the loop; a poll already under way finishes (handler included) but starts no
// other. One instance for the program (the state's HostActions owns it); main thread only.
class MissingFontsWatcher : public QObject {
    Q_OBJECT

public:
    // A font a host document uses, as the host names it.
    struct UsedFont {
        QString postScriptName; // may be empty when a family is given
        std::optional<QString> family; // none when the host gave none or an empty one
        std::optional<QString> style;
        bool operator==(const UsedFont& other) const = default;
    };
    // The fonts of the newly seen documents, their names (plain order) and the host; awaited before
    // the next poll starts.
    using Handler = std::function<QCoro::Task<>(QList<UsedFont> fonts, QStringList documents, HostApp host)>;

    static constexpr auto kSettingKey = "autoActivateMissingFonts";
    static constexpr std::chrono::milliseconds kPollInterval { 3000 };

    // The hosts that are polled, in case order.
    static QList<HostApp> polledHosts();

    MissingFontsWatcher(Workspace& workspace, AppleEventRunner& runner, const HostBridge& bridge, Scheduler& scheduler,
        Settings& settings, QObject* parent = nullptr);
    ~MissingFontsWatcher() override;

    // Replaces the handler, follows the activations from now on (starting them once, however often this
    // is called) and looks at the application in front now.
    void start(Handler handler);
    bool isStarted() const { return m_observing; }
    // The host polled now; none while idle.
    const std::optional<HostApp>& pollingHost() const { return m_pollingHost; }
    // Per host, the document names found at its last successful poll.
    QSet<QString> seen(HostApp host) const { return m_seen.value(host); }

    // The body of a used-fonts reply (after "OK|"): one font per line, fields separated by tabs
    // (PostScript name, family, style), each field trimmed. Lines without a PostScript name or a family,
    // and repeats, are left out; first appearances keep their order.
    static QList<UsedFont> parse(const QString& body);
    // The Apple Event source that asks a host for the names of its open documents.
    static QString documentNamesSource(HostApp host);
    // The Apple Event source that runs the host's used-fonts script on these documents; none when the
    // script is missing or unreadable.
    std::optional<QString> usedFontsSource(HostApp host, const QStringList& documents) const;

private:
    void frontmostChanged(std::optional<HostApp> host);
    QCoro::Task<> tick(quint64 generation, HostApp host);
    QCoro::Task<> poll(HostApp host);
    QCoro::Task<std::optional<QSet<QString>>> documentNames(HostApp host);
    QCoro::Task<QList<UsedFont>> usedFonts(HostApp host, QStringList documents);
    static std::optional<HostApp> hostOf(const std::optional<Workspace::Application>& application);

    Workspace& m_workspace;
    AppleEventRunner& m_runner;
    const HostBridge& m_bridge;
    Scheduler& m_scheduler;
    Settings& m_settings;
    Handler m_handler;
    bool m_observing = false;
    // Raised at every change of the application in front: a loop of an older generation stops.
    quint64 m_generation = 0;
    Scheduler::TimerId m_nextPoll = 0;
    std::optional<HostApp> m_pollingHost;
    QHash<HostApp, QSet<QString>> m_seen;
};

size_t qHash(const MissingFontsWatcher::UsedFont& font, size_t seed = 0);

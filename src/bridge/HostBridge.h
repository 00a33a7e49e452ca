#pragma once

#include "bridge/AppleEventRunner.h"
#include "bridge/HostApp.h"
#include "bridge/HostBridgeApplyResult.h"
#include "bridge/ProcessRunner.h"
#include "core/FontRecord.h"
#include "platform/Scheduler.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class HostApps;

// Applies one face to the text selected in a host application. The four Adobe hosts get their script
// template from the resources, filled with the face's PostScript name and the undo name and sent through
// the host-script queue; DaVinci Resolve gets the face on the command line of its Python script. The
// host's reply becomes an ApplyResult with its French sentence. Applies never fail: every problem is a
// result.
//
// One instance lives as long as the program (AppState owns it). Applies run on the main thread and
// leave it free while they wait: the scripts run on the host-script queue, Resolve in its own process,
// the waits on the scheduler. Several applies may be in flight at once; their scripts go one at a time.
class HostBridge : public QObject {
    Q_OBJECT

public:
    using ApplyResult = HostBridgeApplyResult;

    // The pre-apply hook's answer.
    class Preflight {
    public:
        enum class Kind {
            proceed, // nothing was needed: apply at once
            activated, // the face was just made available to every application: give the host time
            abort, // answer `result` instead of applying
        };
        static Preflight proceed() { return Preflight(Kind::proceed, std::nullopt); }
        static Preflight activated() { return Preflight(Kind::activated, std::nullopt); }
        static Preflight abort(ApplyResult result) { return Preflight(Kind::abort, std::move(result)); }

        Kind kind() const { return m_kind; }
        // The result to answer, for `abort`.
        const std::optional<ApplyResult>& result() const { return m_result; }

    private:
        Preflight(Kind kind, std::optional<ApplyResult> result)
            : m_kind(kind)
            , m_result(std::move(result))
        {
        }
        Kind m_kind;
        std::optional<ApplyResult> m_result;
    };
    // Awaited on the main thread before every apply to a running host.
    using PreflightHook = std::function<QCoro::Task<Preflight>(FontRecord, HostApp)>;

    static constexpr std::chrono::milliseconds kActivationWait { 1500 };
    static constexpr std::chrono::milliseconds kRetryWait { 2500 };
    static constexpr double kResolveTimeoutSeconds = 20;

    // Scripts are looked up in `resourcesFolder` (its "bridge" folder first, then the folder itself).
    HostBridge(HostApps& hosts, AppleEventRunner& runner, Scheduler& scheduler,
        QString resourcesFolder = defaultResourcesFolder(), QObject* parent = nullptr);

    HostApps& hosts() const { return m_hosts; }
    AppleEventRunner& runner() const { return m_runner; }

    // Replaces the hook; an empty function removes it.
    void setPreflight(PreflightHook hook) { m_preflight = std::move(hook); }
    bool hasPreflight() const { return static_cast<bool>(m_preflight); }

    // A host that is not running answers notRunning at once, without calling the hook.
    QCoro::Task<ApplyResult> apply(FontRecord record, HostApp host);
    // Applies to HostApps::bestRunning(); without a running host, a failure naming the supported hosts.
    QCoro::Task<ApplyResult> applyToFrontmost(FontRecord record);
    // An apply as the user is told of it: apply() to the host, or applyToFrontmost() without one, where
    // an exception comes back as a failed result in its own words. Every place an apply starts (the
    // inspector, the tray picker, a drop, the hot key) shows this result where the user acted.
    QCoro::Task<ApplyResult> applyForUser(FontRecord record, std::optional<HostApp> host);

    // The program's resources: `<executable's folder>/../share/glyphora`, where the build and the install
    // both put them. No environment variable moves them.
    static QString defaultResourcesFolder();
    const QString& resourcesFolder() const { return m_resourcesFolder; }
    // A script by base name and extension, from the "bridge" folder of the resources, else from the
    // resources themselves; nothing when neither file exists.
    std::optional<QString> scriptURL(const QString& name, const QString& extension) const;
    // The host's template (<scriptName>.jsx) as UTF-8 text; nothing when missing or unreadable.
    std::optional<QString> loadScript(HostApp host) const;
    // A script file as UTF-8 text; nothing when it cannot be read, is not UTF-8 or is far larger than a
    // script of ours.
    static std::optional<QString> readScript(const QString& path);

    // "Glyphora : changer la police", localised.
    static QString undoName();
    // A value as the contents of a script string literal (ExtendScript or Python): backslash and both
    // quote kinds escaped, every character outside printable ASCII written \uXXXX (UTF-16 units).
    static QString scriptLiteralEscaped(const QString& value);
    // Every placeholder (the keys, "__PSNAME__" ...) replaced by its escaped value in one pass: text
    // inserted is never searched again, so a name holding a placeholder stays as it is.
    static QString filled(const QString& script, const QList<std::pair<QString, QString>>& values);
    // The Apple Event source that makes the host run a filled script.
    static QString appleEventSource(HostApp host, const QString& script, const QString& undoName);

    // A runner outcome as the result of an apply to the host.
    static ApplyResult interpret(const AppleEventRunner::Outcome& outcome, HostApp host);
    // An "@" code of a host script as its sentence; any other text unchanged.
    static QString describe(const QString& text, HostApp host);

    // What DaVinci Resolve's script needs to find Resolve's scripting module: RESOLVE_SCRIPT_API and
    // RESOLVE_SCRIPT_LIB (Resolve's documented places under its install folder, unless set in the
    // program's environment) and the API's Modules folder appended to PYTHONPATH.
    QHash<QString, QString> resolveEnvironment() const;

private:
    QCoro::Task<ApplyResult> applyInResolve(FontRecord record);

    HostApps& m_hosts;
    AppleEventRunner& m_runner;
    Scheduler& m_scheduler;
    ProcessRunner m_processes;
    QString m_resourcesFolder;
    PreflightHook m_preflight;
};

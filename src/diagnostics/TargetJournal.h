#pragma once

#include "bridge/HostApp.h"
#include "platform/Workspace.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DesktopEntries;
class HostApps;
class Scheduler;

// The target journal of "--journal-cible": once a second for a minute, a line of what an apply to the
// front host would target and what that choice rests on (the front application, the hosts recently
// brought forward, the host of the front window). Each line is read fresh, appended, and the whole file
// rewritten atomically; a failed write is retried with the longer text a second later. It ends by itself
// after its 60 lines and never stops the program.
namespace TargetJournal {

inline constexpr int kLineCount = 60;
inline constexpr std::chrono::milliseconds kInterval { 1000 };

// The display name of an application: what the journal shows after "premier plan=".
using ApplicationName = std::function<QString(const Workspace::Application& application)>;

// The program's naming: its own name for its own process, else the name of the desktop entry that starts the
// executable, else the executable's file name.
ApplicationName applicationName(std::shared_ptr<const DesktopEntries> entries, qint64 ownPid, QString ownName);

// "12s  premier plan=Name  cible=Photoshop  recentes=[\"InDesign\", \"Photoshop\"]  fenetre=aucune";
// "?" for no front application or one without a name, "aucune" for no host.
QString line(int second, const std::optional<QString>& frontmostName, std::optional<HostApp> target,
    const QList<HostApp>& recentlyActive, std::optional<HostApp> frontWindowHost);

// The journal file of "--journal-cible", made absolute from the current folder; nothing without one.
std::optional<QString> requestedPath(const QStringList& arguments, const QString& currentFolder);

// Writes the 60 lines to the file, one per interval, the first at once. Ends early when the hosts go.
QCoro::Task<> run(QString path, QPointer<HostApps> hosts, Scheduler& scheduler, ApplicationName nameOf);

// The program's journal, named by applicationName() over the desktop entries (read once, off the main
// thread).
QCoro::Task<> start(QString path, QPointer<HostApps> hosts, Scheduler& scheduler, QString ownName);

} // namespace TargetJournal

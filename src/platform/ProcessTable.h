#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The processes of this machine as /proc shows them: each process whose executable we may read (our own
// user's, or everyone's for root), with the path of that executable and the user it runs as. A fresh scan
// on every call; nothing is kept.
namespace ProcessTable {

struct Process {
    qint64 pid = 0;
    QString executable;
    uint owner = 0; // the user the process runs as
};

QList<Process> scan();
// The executable of one process; nothing when it has ended or is not ours to read.
std::optional<QString> executable(qint64 pid);
// The user one process runs as; nothing when it has ended.
std::optional<uint> owner(qint64 pid);

} // namespace ProcessTable

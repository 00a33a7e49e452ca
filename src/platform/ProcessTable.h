#pragma once

#include <QList>
#include <QString>

#include <optional>

// The processes of this machine as /proc shows them: each process whose executable we may read (our own
// user's), with the path of that executable. A fresh scan on every call; nothing is kept.
namespace ProcessTable {

struct Process {
    qint64 pid = 0;
    QString executable;
};

QList<Process> scan();
// The executable of one process; nothing when it has ended or is not ours to read.
std::optional<QString> executable(qint64 pid);

} // namespace ProcessTable

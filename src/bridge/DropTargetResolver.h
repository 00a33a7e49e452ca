#pragma once

#include "platform/Workspace.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <optional>

// Which application owns the frontmost ordinary window under a point of the screen: the question a drag
// of a face asks at every move and at its end. Points and window frames are both in root coordinates
// (origin at the top-left of the screen, y growing downwards), so nothing is flipped. No state, no cache:
// every call reads the window list afresh.
namespace DropTargetResolver {

struct Hit {
    std::optional<QString> bundleID; // none when the owner is gone or the program cannot name it
    QString appName; // the window's class name; "?" when it has none
    qint64 pid = 0;
    bool operator==(const Hit& other) const = default;
};

// The first window, front to back, of the normal layer, owned by a named process other than `ownPid`,
// whose frame contains the point. The program's own windows are transparent: a point over one of them
// finds the window beneath.
std::optional<Workspace::Window> hitTest(const QList<Workspace::Window>& windows, QPoint point, qint64 ownPid);

// hitTest over the workspace's windows, with the owner's bundle identifier.
std::optional<Hit> app(const Workspace& workspace, QPoint point);

} // namespace DropTargetResolver

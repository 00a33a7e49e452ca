#include "bridge/DropTargetResolver.h"

#include <limits>

namespace DropTargetResolver {

std::optional<Workspace::Window> hitTest(const QList<Workspace::Window>& windows, QPoint point, qint64 ownPid)
{
    for (const Workspace::Window& window : windows) {
        if (window.layer != Workspace::kNormalLayer)
            continue;
        // A window that names no process (or one no process can have) belongs to nobody we can apply to.
        if (window.pid <= 0 || window.pid > std::numeric_limits<qint32>::max() || window.pid == ownPid)
            continue;
        if (window.bounds.isValid() && window.bounds.contains(point))
            return window;
    }
    return std::nullopt;
}

std::optional<Hit> app(const Workspace& workspace, QPoint point)
{
    const auto window = hitTest(workspace.windows(), point, workspace.ownPid());
    if (!window)
        return std::nullopt;
    Hit hit;
    hit.appName = window->owner.isEmpty() ? QStringLiteral("?") : window->owner;
    hit.pid = window->pid;
    // The owner may have quit since the list was read: the hit stays, without a bundle identifier.
    if (const auto application = workspace.application(window->pid))
        hit.bundleID = application->bundleID;
    return hit;
}

} // namespace DropTargetResolver

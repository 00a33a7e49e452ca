/*
 * Holds the parts of Workspace shared by every desktop: the built-in table from executable paths
 * to bundle identifiers, and the overload that filters the virtual runningApplications() by bundle
 * identifier, keeping their order.
 */
#include "platform/Workspace.h"

Workspace::BundleTable Workspace::programBundleTable()
{
    return {
        { QStringLiteral("/opt/resolve/bin/resolve"), QStringLiteral("com.blackmagic-design.DaVinciResolve") },
    };
}

QList<Workspace::Application> Workspace::runningApplications(const QString& bundleID) const
{
    QList<Application> matching;
    for (const Application& application : runningApplications()) {
        if (application.bundleID == bundleID)
            matching.append(application);
    }
    return matching;
}

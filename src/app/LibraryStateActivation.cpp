#include "app/LibraryState.h"

#include "app/Notices.h"
#include "library/ActivationManager.h"

#include <QPointer>

QCoro::Task<> LibraryState::setActive(QList<FontFamily> families, bool active)
{
    // Only files in watched folders: fonts elsewhere on the machine belong to the system.
    QStringList paths;
    for (const FontFamily& family : std::as_const(families))
        paths += managedPaths(family);
    if (paths.isEmpty())
        co_return;

    if (!active) {
        // The active set and the views show what the manager achieved; nothing is reported.
        co_await m_activation.deactivate(paths);
        co_return;
    }
    QPointer<LibraryState> self(this);
    const bool activated = co_await m_activation.activate(paths);
    if (!self || activated)
        co_return;
    m_notices.setNotice(
        Notices::Notice { tr("Activation incomplète : %1").arg(m_activation.lastError().value_or(QString())), true });
}

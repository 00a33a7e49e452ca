#include "app/AppState.h"

#include "app/Notices.h"
#include "platform/DesktopOpener.h"
#include "platform/WebPages.h"

#include <QFileInfo>
#include <QPointer>

// The opener belongs to the state; the tasks hold the state weakly and report only while it lives.

void AppState::revealInFileManager(const QString& path)
{
    if (path.isEmpty())
        return;
    [](QPointer<AppState> self, DesktopOpener* desktop, QString shownPath) -> QCoro::Task<> {
        const bool taken = co_await desktop->reveal(shownPath);
        if (!self || taken)
            co_return;
        const QString name = QFileInfo(shownPath).fileName();
        self->notices().setNotice(Notices::Notice {
            tr("Aucun gestionnaire de fichiers n'a pu afficher « %1 ».").arg(name.isEmpty() ? shownPath : name),
            true });
    }(QPointer<AppState>(this), m_desktop, path);
}

void AppState::openWebPage(const QUrl& url)
{
    // Addresses the program makes are checked before they are offered; anything else is not handed on.
    if (!WebPages::canOpen(url))
        return;
    [](QPointer<AppState> self, DesktopOpener* desktop, QUrl page) -> QCoro::Task<> {
        const bool taken = co_await desktop->openWebPage(page);
        if (!self || taken)
            co_return;
        self->notices().setNotice(Notices::Notice {
            tr("Aucun navigateur n'a pu ouvrir %1.").arg(page.toDisplayString(QUrl::RemoveUserInfo)), true });
    }(QPointer<AppState>(this), m_desktop, url);
}

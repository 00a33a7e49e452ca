// What a load of the library starts besides the library, at the moments the load reaches.
#include "app/AppState.h"

#include "app/AdobeFontsState.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"
#include "app/LibraryState.h"
#include "app/Notices.h"
#include "app/UserLists.h"

void AppState::followLibraryLoads()
{
    connect(m_library.get(), &LibraryState::loadStarted, this, [this] {
        // Not awaited: the Adobe Fonts library arrives whenever its read ends.
        m_adobe->reloadAdobeLibrary();
        m_google->refreshGoogleInstalled();
        m_hostActions->startMissingFontsWatcher();
    });
    connect(m_library.get(), &LibraryState::storedRecordsShown, this, &AppState::readUserLists);
    // The Adobe Fonts library is read again after each re-sync that followed the registered fonts.
    connect(m_library.get(), &LibraryState::registryResynced, this, [this] { m_adobe->reloadAdobeLibrary(); });
}

void AppState::readUserLists()
{
    // A list that cannot be read is said in a notice; the load goes on with the others. A later load
    // that reads them all takes back what the failed one said.
    if (const std::optional<FontIndexStore::StoreError> failure = m_userLists->readUserLists()) {
        // The sentence says the reading already: the failure's own lead-in would say it twice.
        m_listsNotice = tr("Lecture des listes de l'index impossible : %1").arg(failure->reason());
        m_notices->setNotice(Notices::Notice { *m_listsNotice, true });
    } else {
        if (m_listsNotice && m_notices->notice() == Notices::Notice { *m_listsNotice, true })
            m_notices->setNotice(std::nullopt);
        m_listsNotice.reset();
    }
}

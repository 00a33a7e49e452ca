// What the user's edits share: the store they write, the notice of a refused write.
#include "app/AppState.h"

#include "app/Notices.h"
#include "core/FontIndexStore.h"

FontIndexStore* AppState::writableStore()
{
    if (!m_store)
        notices().setNotice(
            Notices::Notice { tr("Modification non enregistrée : l'index n'a pas pu être ouvert."), true });
    return m_store.get();
}

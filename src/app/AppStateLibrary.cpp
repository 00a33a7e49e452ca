// What the user's edits share: the store they write, the notice of a refused write.
#include "app/AppState.h"

#include "core/FontIndexStore.h"

bool AppState::reportFailedWrite(const std::optional<FontIndexStore::StoreError>& error)
{
    if (!error)
        return false;
    setNotice(Notice { tr("Modification non enregistrée : %1").arg(error->description()), true });
    return true;
}

FontIndexStore* AppState::writableStore()
{
    if (!m_store)
        setNotice(Notice { tr("Modification non enregistrée : l'index n'a pas pu être ouvert."), true });
    return m_store.get();
}

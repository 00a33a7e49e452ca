/*
 * Gathers the browser's parts from the app state; the reveal function captures the state by
 * reference, so the state must outlive the parts.
 */
#include "ui/browser/BrowserParts.h"

#include "app/AppState.h"

BrowserParts BrowserParts::of(AppState& state)
{
    return { state.browsing(), state.visibleFamilies(), state.library(), state.activation(), state.folderLibrary(),
        state.userLists(), state.prompts(), state.hostBridge(), state.notices(),
        [&state](const QString& path) { state.revealInFileManager(path); } };
}

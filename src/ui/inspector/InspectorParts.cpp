/*
 * Builds the inspector's parts from the application state. Both desktop actions capture that state
 * by reference, so it must outlive them.
 */
#include "ui/inspector/InspectorParts.h"

#include "app/AppState.h"

InspectorParts InspectorParts::of(AppState& state)
{
    return { state.library(), state.activation(), state.folderLibrary(), state.userLists(), state.browsing(),
        state.google(), [&state](const QUrl& url) { state.openWebPage(url); },
        [&state](const QString& path) { state.revealInFileManager(path); } };
}

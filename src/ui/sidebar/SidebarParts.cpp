/*
 * Gathers the sidebar's parts from one application state; its reveal callback holds that state by
 * reference.
 */
#include "ui/sidebar/SidebarParts.h"

#include "app/AppState.h"

SidebarParts SidebarParts::of(AppState& state)
{
    return { state.library(), state.folderLibrary(), state.userLists(), state.google(), state.adobe(), state.browsing(),
        state.activation(), [&state](const QString& path) { state.revealInFileManager(path); } };
}

/*
 * Builds the Adobe views' parts from the app state, routing page opening back to it.
 */
#include "ui/adobe/AdobeParts.h"

#include "app/AppState.h"

AdobeParts AdobeParts::of(AppState& state)
{
    return { state.adobe(), state.library(), state.browsing(), state.hostBridge(), state.notices(),
        [&state](const QUrl& url) { state.openWebPage(url); } };
}

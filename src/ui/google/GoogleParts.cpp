/*
 * Gathers the app state's Google, library and browsing parts; both lambdas hold the state by
 * reference, so it must outlive every copy.
 */
#include "ui/google/GoogleParts.h"

#include "app/AppState.h"

GoogleParts GoogleParts::of(AppState& state)
{
    return { state.google(), state.library(), state.browsing(), [&state](const QUrl& url) { state.openWebPage(url); },
        [&state](const QString& path) { state.revealInFileManager(path); } };
}

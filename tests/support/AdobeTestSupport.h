#pragma once

// Shared by the tests of the Adobe Fonts state, pane, rows and cards: a way to put a read of Creative
// Cloud's list into the state without files, and a compact way to write entries and families.
#include "adobe/AdobeFontsLibrary.h"
#include "app/AdobeFontsState.h"
#include "app/AppState.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

struct AdobeFontsStateTestAccess {
    static void setLibrary(AppState& state, const AdobeFontsLibrary::State& library)
    {
        state.adobe().setAdobeLibrary(library);
    }
};

namespace adobe_test {

struct Entry {
    QString id;
    QString variation = {};
    bool active = false;
    bool local = false;
    std::optional<QUrl> url = {};
};

inline AdobeFontFamily family(const QString& name, const QList<Entry>& entries)
{
    AdobeFontFamily result { name, {} };
    for (const Entry& e : entries)
        result.entries.append({ e.id, name, e.variation, e.url, e.active, e.local });
    return result;
}

inline void setLoaded(AppState& state, const QList<AdobeFontFamily>& families)
{
    AdobeFontsStateTestAccess::setLibrary(state, AdobeFontsLibrary::State::loaded(families));
}

} // namespace adobe_test

/*
 * Takes weak pointers to four parts of an AppState and checks that none of them has been destroyed
 * since.
 */
#include "diagnostics/CaptureParts.h"

#include "app/AppState.h"
#include "app/Browsing.h"
#include "app/GoogleFontsState.h"
#include "app/LibraryState.h"
#include "app/Stepping.h"

CaptureParts CaptureParts::of(AppState& state)
{
    return { &state.browsing(), &state.library(), &state.stepping(), &state.google() };
}

bool CaptureParts::present() const
{
    return browsing && library && stepping && google;
}

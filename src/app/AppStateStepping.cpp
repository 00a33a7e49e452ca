/*
 * Computes a wrapping step through a list of `count` positions.
 */
#include "app/AdobeFontsState.h"
#include "app/AppState.h"
#include "app/GoogleFontsState.h"
#include "app/HostActions.h"

qsizetype AppState::index(std::optional<qsizetype> after, int by, qsizetype count)
{
    // With no position, stepping starts just outside the chosen end: count 5, by 1 gives -1+1=0;
    // by -1 gives 5-1=4; count must be positive.
    const qsizetype moved = after.value_or(by > 0 ? -1 : count) + by;
    // Adding count before the second modulo turns a negative remainder into an index: for count 5,
    // -1 becomes 4 and -7 becomes 3.
    return ((moved % count) + count) % count;
}

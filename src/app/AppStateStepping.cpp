#include "app/AppState.h"

qsizetype AppState::index(std::optional<qsizetype> after, int by, qsizetype count)
{
    const qsizetype moved = after.value_or(by > 0 ? -1 : count) + by;
    return ((moved % count) + count) % count;
}

/*
 * exchange returns the old flag, so only the first call emits cancelled().
 */
#include "platform/Cancellation.h"

void Cancellation::cancel()
{
    if (!m_cancelled.exchange(true))
        emit cancelled();
}

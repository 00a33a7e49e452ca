/*
 * Turns an errno value into strerror's text, decoded as local 8-bit.
 */
#include "platform/SystemError.h"

#include <cstring>

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

#pragma once

#include <QString>

// The system's description of an errno value, as the C library words it for the user's locale.
QString systemErrorText(int code);

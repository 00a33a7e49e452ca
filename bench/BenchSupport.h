#pragma once

// Small measuring helpers shared by the benchmark programs (header only: every .cpp here is a program).

#include <sys/resource.h>

// The process's peak resident memory so far, in KiB.
inline long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

#pragma once

class QThreadPool;

// The two priorities of background work: user-initiated (reading and rebuilding the index, counting
// fonts: the user waits for it) and utility (saving, re-syncing, fingerprints: lower thread priority, so
// it never slows the interface). Objects take the pools they use as arguments; these are the
// program's own, created on first use and kept for the whole process.
namespace WorkPools {

QThreadPool& userInitiated();
QThreadPool& utility();

}  // namespace WorkPools

#pragma once

class QThreadPool;

// The two pools that background work runs on: user-initiated work the user is waiting for, and utility
// work (folder scans, saves, fingerprints) at a lower thread priority.
namespace WorkPools {

QThreadPool& userInitiated();
QThreadPool& utility();

} // namespace WorkPools

#pragma once

#include "platform/FontCacheWriter.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <vector>

// The cache writes the program asks for, run by one writer at a time on a thread of their own, never under
// FontConfig::mutex(): whoever asks goes on at once, so neither the window nor an activation waits for a
// writer. A configuration built meanwhile takes from a folder whose write is pending what its cache still
// speaks for; FontConfig::complete() waits for the writes first, for those who list every font. Requests
// made while a writer runs go to the next one, merged.
//
// A writer killed at its time limit (another process holds fontconfig's lock on a cache, a disk does not
// answer) leaves its folders deferred: builds read the files those caches no longer speak for with their own
// reads, and the writes are tried again later in the session (through the retry hook), each time twice as
// late, so that other programs do not keep the old faces until the next start.
namespace FontCacheQueue {

using Request = FontCacheWriter::Request;

void add(const std::vector<Request>& requests);

// Asks for the write unless it was asked for this very reason already (what the folder's cache and files
// were when the write was found needed): the writer had its go, or still has it, and what it could not write
// stays so until something changes. True when it was asked now.
bool askOnce(const Request& request, const QByteArray& reason);

// Whether a write that covers the folder (as fontconfig names it) is queued or runs: one of the folder
// itself, or of a folder above it whose subfolders are written too.
bool isPending(const QByteArray& folder);
// Whether a write that covers the folder was killed at its time limit and waits to be tried again.
bool isDeferred(const QByteArray& folder);

// How many writers ended so far: a configuration built before the last one may take caches written since.
quint64 endedRuns();

// Waits until nothing is queued or runs, at most `limit`: false when something still is, or the program
// quits meanwhile. Never call it with FontConfig::mutex() held by a thread that must not wait.
bool waitUntilIdle(std::chrono::milliseconds limit);

// Called on the queue's thread when a writer was killed at its time limit, with the delay before its writes
// are to be tried again: the hook arranges for retryDeferred() then. Without one, they stay deferred.
using RetryHook = std::function<void(std::chrono::milliseconds delay)>;
// Called on the queue's thread when a retried writer ended: nobody else waits for what it wrote.
using RetriedHook = std::function<void()>;
void setHooks(RetryHook retry, RetriedHook retried);
void retryDeferred();

// The first delay before a retry; each later one doubles, up to kMaxRetryDelay.
inline constexpr std::chrono::seconds kRetryDelay { 30 };
inline constexpr std::chrono::seconds kMaxRetryDelay { 600 };

// The time a writer gets before it is killed (FontCacheWriter::kWaitSeconds); tests shorten it.
void setTimeLimit(std::chrono::milliseconds limit);

} // namespace FontCacheQueue

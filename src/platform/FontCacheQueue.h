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
// A folder another program keeps changing (a font build, a sync tool, an editor saving every few seconds)
// is written once it has settled: kSettleTime after the last change seen, and at the latest kSettleCap after
// the first one while it keeps changing, so a whole folder's cache is not rewritten at every save. Until
// then nobody waits for it: builds read the files its cache no longer speaks for with their own reads, as
// for a deferred folder. The settling is timed on the clock of the watch that reports the changes
// (setHooks); without one, every request is served at once.
//
// A writer killed at its time limit while waiting (another process holds fontconfig's lock on a cache, a
// disk does not answer) leaves its folders deferred: builds read the files those caches no longer speak for
// with their own reads, and the writes are tried again later in the session (through the retry hook), each
// time twice as late, so that other programs do not keep the old faces until the next start. One killed
// after working all along (a tree too big to write in its time) would only do the same again: its folders
// are not written again in the session. One that met a file cut short under it is written again once its
// folders settle, at most kMaxFaults times in a row.
namespace FontCacheQueue {

using Request = FontCacheWriter::Request;

enum class Pace {
    // Served at once: the folders we changed ourselves (an activation is seen by other programs quickly).
    prompt,
    // Once the folder has settled: a change another program made, which may be followed by more.
    settled,
};

void add(const std::vector<Request>& requests, Pace pace = Pace::prompt);

// Asks for the write unless it was asked for this very reason already (what the folder's cache and files
// were when the write was found needed): the writer had its go, or still has it, and what it could not write
// stays so until something changes. True when it was asked now. A folder added with Pace::settled this
// session (one seen changing) is asked for so as well: a build finds its cache stale at every change.
bool askOnce(const Request& request, const QByteArray& reason);

// Whether a write that covers the folder (as fontconfig names it) is queued or runs: one of the folder
// itself, or of a folder above it whose subfolders are written too.
bool isPending(const QByteArray& folder);
// Whether the write that covers the folder is put off: its folder settles, or its writer was killed at its
// time limit and waits to be tried again, or it is not written again in this session. Builds read what the
// folder's cache does not speak for themselves meanwhile.
bool isDeferred(const QByteArray& folder);

// How many writers ended so far: a configuration built before the last one may take caches written since.
quint64 endedRuns();

// Waits until nothing is queued or runs (a folder that settles is neither), at most `limit`: false when something still
// is, or the program quits meanwhile. Never call it with FontConfig::mutex() held by a thread that must not wait.
bool waitUntilIdle(std::chrono::milliseconds limit);

// Called on the queue's thread when a writer was killed at its time limit, with the delay before its writes
// are to be tried again: the hook arranges for retryDeferred() then. Without one, they stay deferred.
using RetryHook = std::function<void(std::chrono::milliseconds delay)>;
// Called on the queue's thread when a retried writer ended: nobody else waits for what it wrote.
using RetriedHook = std::function<void()>;
// The clock settling is timed on, in milliseconds, called from the threads that ask for writes and that
// release them, never the queue's own.
using Clock = std::function<qint64()>;
// Called from any thread when a settling folder comes due at that time on the clock: the hook arranges for
// releaseSettled() then (a call made earlier does no harm).
using SettleHook = std::function<void(qint64 dueMs)>;
struct Hooks {
    RetryHook retry;
    RetriedHook retried;
    Clock now;
    SettleHook settle;
};
// Without a clock every request is served at once; those still settling when it goes (the watch stops) are
// deferred.
void setHooks(Hooks hooks);
// Queues the writes of the folders that have settled by now.
void releaseSettled();
void retryDeferred();

// The first delay before a retry; each later one doubles, up to kMaxRetryDelay.
inline constexpr std::chrono::seconds kRetryDelay { 30 };
inline constexpr std::chrono::seconds kMaxRetryDelay { 600 };

// How long a folder stays quiet before it is written (an editor saving every 2 s merges), and how long it
// may keep changing before it is written all the same.
inline constexpr std::chrono::seconds kSettleTime { 5 };
inline constexpr std::chrono::seconds kSettleCap { 25 };
// The writers in a row that may meet a file cut short under them before the folder is given up for the
// session (a font fontconfig cannot read without a fault would otherwise be read again and again).
inline constexpr int kMaxFaults = 3;

// The time a writer gets before it is killed (FontCacheWriter::kWaitSeconds); tests shorten it.
void setTimeLimit(std::chrono::milliseconds limit);

} // namespace FontCacheQueue

#include "platform/FontCacheQueue.h"

#include "platform/WorkPools.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace FontCacheQueue {

namespace {

struct Entry {
    Request request;
    // The writes this one stands for were killed that many times already.
    int attempts = 0;
    // Their writers met a file cut short that many times in a row.
    int faults = 0;
};

// The entries of one stage (queued, running, deferred, spent), by folder: a folder asked for twice is
// written once.
using Entries = QHash<QByteArray, Entry>;

// A folder waiting to settle: when it was first asked for, and last.
struct Settling {
    Entry entry;
    qint64 firstMs = 0;
    qint64 lastMs = 0;

    qint64 dueMs() const
    {
        return std::min(lastMs + qint64(std::chrono::milliseconds(kSettleTime).count()),
            firstMs + qint64(std::chrono::milliseconds(kSettleCap).count()));
    }
};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    Entries queued;
    Entries running;
    Entries deferred;
    // Their writers worked out their time limit, or met files cut short too often: not written again.
    Entries spent;
    QHash<QByteArray, Settling> settling;
    // Those whose writer met a file cut short, to settle from the next releaseSettled() on.
    Entries unsettled;
    // The folders ever asked for with Pace::settled: they change under us.
    QSet<QByteArray> changing;
    std::atomic<quint64> ended { 0 };
    std::chrono::milliseconds limit { std::chrono::seconds(FontCacheWriter::kWaitSeconds) };
    Hooks hooks;
    // Why each folder was last asked for (askOnce).
    QHash<QByteArray, QByteArray> reasons;
};

// Never destroyed: the queue's thread may outlive every other object of the process.
State& state()
{
    static auto* value = new State;
    return *value;
}

// How strongly a mode writes: a request made twice keeps the stronger.
int strength(FontCacheWriter::Mode mode)
{
    switch (mode) {
    case FontCacheWriter::Mode::current:
        return 0;
    case FontCacheWriter::Mode::folder:
        return 1;
    case FontCacheWriter::Mode::tree:
        return 2;
    }
    return 0;
}

// Whether one of the entries writes the folder: its own, or one of a folder above it written with its
// subfolders. A look-up per folder of the path, however many entries.
bool anyCovers(const Entries& entries, const QByteArray& folder)
{
    if (entries.isEmpty())
        return false;
    if (entries.contains(folder))
        return true;
    for (qsizetype slash = folder.lastIndexOf('/'); slash > 0; slash = folder.lastIndexOf('/', slash - 1)) {
        const auto above = entries.constFind(folder.left(slash));
        if (above != entries.cend() && above->request.mode != FontCacheWriter::Mode::folder)
            return true;
    }
    return false;
}

// The same folder asked for twice: the stronger mode, and what befell either.
void strengthen(Entry& into, const Entry& entry)
{
    if (strength(entry.request.mode) > strength(into.request.mode))
        into.request.mode = entry.request.mode;
    into.attempts = std::max(into.attempts, entry.attempts);
    into.faults = std::max(into.faults, entry.faults);
}

void merge(Entries& into, const Entry& entry)
{
    auto same = into.find(entry.request.folder);
    if (same == into.end())
        into.insert(entry.request.folder, entry);
    else
        strengthen(*same, entry);
}

// Puts the entry to settle from now on, or keeps it settling with its quiet time moved on. Call with the
// queue's mutex held.
void settle(State& queue, const Entry& entry, qint64 now)
{
    auto same = queue.settling.find(entry.request.folder);
    if (same == queue.settling.end()) {
        queue.settling.insert(entry.request.folder, Settling { entry, now, now });
        return;
    }
    strengthen(same->entry, entry);
    same->lastMs = now;
}

// The earliest time a settling folder comes due. Call with the queue's mutex held, with some settling.
qint64 nextDue(const State& queue)
{
    qint64 due = std::numeric_limits<qint64>::max();
    for (const Settling& folder : queue.settling)
        due = std::min(due, folder.dueMs());
    return due;
}

std::chrono::milliseconds retryDelay(int attempts)
{
    std::chrono::milliseconds delay = kRetryDelay;
    for (int i = 1; i < attempts && delay < kMaxRetryDelay; ++i)
        delay *= 2;
    return std::min<std::chrono::milliseconds>(delay, kMaxRetryDelay);
}

void serve()
{
    State& queue = state();
    for (;;) {
        std::vector<Request> requests;
        std::chrono::milliseconds limit {};
        bool retrying = false;
        {
            std::unique_lock lock(queue.mutex);
            queue.changed.wait(lock, [&queue] { return !queue.queued.empty(); });
            queue.running = std::exchange(queue.queued, {});
            for (const Entry& entry : queue.running) {
                requests.push_back(entry.request);
                retrying = retrying || entry.attempts > 0;
            }
            limit = queue.limit;
        }
        const FontCacheWriter::Outcome outcome = FontCacheWriter::run(requests, limit);
        RetryHook retry;
        RetriedHook retried;
        SettleHook settled;
        qint64 due = 0;
        int attempts = 0;
        {
            std::lock_guard guard(queue.mutex);
            if (outcome == FontCacheWriter::Outcome::timedOut) {
                for (Entry entry : queue.running) {
                    entry.attempts += 1;
                    attempts = std::max(attempts, entry.attempts);
                    merge(queue.deferred, entry);
                }
                retry = queue.hooks.retry;
            } else if (outcome == FontCacheWriter::Outcome::exhausted) {
                // Running it again would spend the same time again, and leave as much behind.
                for (const Entry& entry : std::as_const(queue.running)) {
                    merge(queue.spent, entry);
                    queue.deferred.remove(entry.request.folder);
                }
            } else if (outcome == FontCacheWriter::Outcome::faulted) {
                const bool settles = queue.hooks.now && queue.hooks.settle;
                for (Entry entry : queue.running) {
                    entry.faults += 1;
                    merge(entry.faults >= kMaxFaults ? queue.spent : settles ? queue.unsettled : queue.deferred, entry);
                }
                // They start settling at the next release, on the clock's own thread.
                if (settles && !queue.unsettled.isEmpty())
                    settled = queue.hooks.settle;
            } else {
                // What a writer just wrote needs no retry of an older, killed one.
                if (outcome == FontCacheWriter::Outcome::written)
                    queue.deferred.removeIf([&queue](const Entries::iterator& it) {
                        const auto ran = queue.running.constFind(it.key());
                        return ran != queue.running.cend() && strength(ran->request.mode) >= strength(it->request.mode);
                    });
                if (retrying)
                    retried = queue.hooks.retried;
            }
            queue.running.clear();
            queue.ended.fetch_add(1);
        }
        queue.changed.notify_all();
        if (retry)
            retry(retryDelay(attempts));
        if (settled)
            settled(due);
        if (retried)
            retried();
    }
}

// The queue's thread, started with the first request. Call with the queue's mutex held.
void startServing(State& queue)
{
    if (std::exchange(queue.started, true))
        return;
    std::thread(serve).detach();
}

} // namespace

void add(const std::vector<Request>& requests, Pace pace)
{
    if (requests.empty())
        return;
    State& queue = state();
    SettleHook settled;
    qint64 due = 0;
    {
        std::lock_guard guard(queue.mutex);
        const bool settles = pace == Pace::settled && queue.hooks.now && queue.hooks.settle;
        const qint64 now = settles ? queue.hooks.now() : 0;
        for (const Request& request : requests) {
            if (anyCovers(queue.spent, request.folder))
                continue;
            if (pace == Pace::settled)
                queue.changing.insert(request.folder);
            if (settles) {
                settle(queue, Entry { request }, now);
                continue;
            }
            // Written now, with whatever the folder was settling for.
            const auto settling = queue.settling.constFind(request.folder);
            if (settling != queue.settling.cend() && strength(request.mode) >= strength(settling->entry.request.mode))
                queue.settling.erase(settling);
            merge(queue.queued, Entry { request });
        }
        if (settles && !queue.settling.isEmpty()) {
            settled = queue.hooks.settle;
            due = nextDue(queue);
        }
        if (!queue.queued.isEmpty())
            startServing(queue);
    }
    queue.changed.notify_all();
    if (settled)
        settled(due);
}

bool askOnce(const Request& request, const QByteArray& reason)
{
    bool changing = false;
    {
        State& queue = state();
        std::lock_guard guard(queue.mutex);
        auto known = queue.reasons.find(request.folder);
        if (known != queue.reasons.end() && *known == reason)
            return false;
        queue.reasons.insert(request.folder, reason);
        changing = queue.changing.contains(request.folder);
        // A build that finds the change a settling folder waits for brings nothing new.
        if (changing && queue.settling.contains(request.folder))
            return true;
    }
    add({ request }, changing ? Pace::settled : Pace::prompt);
    return true;
}

bool isPending(const QByteArray& folder)
{
    State& queue = state();
    std::lock_guard guard(queue.mutex);
    return anyCovers(queue.queued, folder) || anyCovers(queue.running, folder);
}

bool isDeferred(const QByteArray& folder)
{
    State& queue = state();
    std::lock_guard guard(queue.mutex);
    return anyCovers(queue.deferred, folder) || anyCovers(queue.spent, folder) || queue.settling.contains(folder)
        || queue.unsettled.contains(folder);
}

quint64 endedRuns()
{
    return state().ended.load();
}

bool waitUntilIdle(std::chrono::milliseconds limit)
{
    State& queue = state();
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock lock(queue.mutex);
    // In slices: a quit is seen within one.
    while (!queue.queued.empty() || !queue.running.empty()) {
        if (WorkPools::isStopping() || std::chrono::steady_clock::now() >= deadline)
            return false;
        queue.changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

void setHooks(Hooks hooks)
{
    State& queue = state();
    std::lock_guard guard(queue.mutex);
    queue.hooks = std::move(hooks);
    if (queue.hooks.now && queue.hooks.settle)
        return;
    // Nothing would tell when they settle: builds read them as for a writer killed at its limit.
    for (const Settling& folder : std::exchange(queue.settling, {}))
        merge(queue.deferred, folder.entry);
    for (const Entry& entry : std::exchange(queue.unsettled, {}))
        merge(queue.deferred, entry);
}

void releaseSettled()
{
    State& queue = state();
    SettleHook settled;
    qint64 due = 0;
    {
        std::lock_guard guard(queue.mutex);
        if (!queue.hooks.now)
            return;
        const qint64 now = queue.hooks.now();
        for (const Entry& entry : std::exchange(queue.unsettled, {}))
            settle(queue, entry, now);
        bool released = false;
        queue.settling.removeIf([&](const QHash<QByteArray, Settling>::iterator& it) {
            if (it->dueMs() > now)
                return false;
            merge(queue.queued, it->entry);
            released = true;
            return true;
        });
        if (released)
            startServing(queue);
        if (!queue.settling.isEmpty() && queue.hooks.settle) {
            settled = queue.hooks.settle;
            due = nextDue(queue);
        }
    }
    queue.changed.notify_all();
    if (settled)
        settled(due);
}

void retryDeferred()
{
    State& queue = state();
    {
        std::lock_guard guard(queue.mutex);
        if (queue.deferred.empty())
            return;
        for (const Entry& entry : std::exchange(queue.deferred, {}))
            merge(queue.queued, entry);
        startServing(queue);
    }
    queue.changed.notify_all();
}

void setTimeLimit(std::chrono::milliseconds limit)
{
    State& queue = state();
    std::lock_guard guard(queue.mutex);
    queue.limit = limit;
}

} // namespace FontCacheQueue

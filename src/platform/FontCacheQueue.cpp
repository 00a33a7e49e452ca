#include "platform/FontCacheQueue.h"

#include "platform/WorkPools.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace FontCacheQueue {

namespace {

struct Entry {
    Request request;
    // The writes this one stands for were killed that many times already.
    int attempts = 0;
};

// The entries of one stage (queued, running, deferred), by folder: a folder asked for twice is written once.
using Entries = QHash<QByteArray, Entry>;

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    Entries queued;
    Entries running;
    Entries deferred;
    std::atomic<quint64> ended { 0 };
    std::chrono::milliseconds limit { std::chrono::seconds(FontCacheWriter::kWaitSeconds) };
    RetryHook retry;
    RetriedHook retried;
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

void merge(Entries& into, const Entry& entry)
{
    auto same = into.find(entry.request.folder);
    if (same == into.end()) {
        into.insert(entry.request.folder, entry);
        return;
    }
    if (strength(entry.request.mode) > strength(same->request.mode))
        same->request.mode = entry.request.mode;
    same->attempts = std::max(same->attempts, entry.attempts);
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
        int attempts = 0;
        {
            std::lock_guard guard(queue.mutex);
            if (outcome == FontCacheWriter::Outcome::timedOut) {
                for (Entry entry : queue.running) {
                    entry.attempts += 1;
                    attempts = std::max(attempts, entry.attempts);
                    merge(queue.deferred, entry);
                }
                retry = queue.retry;
            } else {
                // What a writer just wrote needs no retry of an older, killed one.
                if (outcome == FontCacheWriter::Outcome::written)
                    queue.deferred.removeIf([&queue](const Entries::iterator& it) {
                        const auto ran = queue.running.constFind(it.key());
                        return ran != queue.running.cend() && strength(ran->request.mode) >= strength(it->request.mode);
                    });
                if (retrying)
                    retried = queue.retried;
            }
            queue.running.clear();
            queue.ended.fetch_add(1);
        }
        queue.changed.notify_all();
        if (retry)
            retry(retryDelay(attempts));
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

void add(const std::vector<Request>& requests)
{
    if (requests.empty())
        return;
    State& queue = state();
    {
        std::lock_guard guard(queue.mutex);
        for (const Request& request : requests)
            merge(queue.queued, Entry { request, 0 });
        startServing(queue);
    }
    queue.changed.notify_all();
}

bool askOnce(const Request& request, const QByteArray& reason)
{
    {
        State& queue = state();
        std::lock_guard guard(queue.mutex);
        auto known = queue.reasons.find(request.folder);
        if (known != queue.reasons.end() && *known == reason)
            return false;
        queue.reasons.insert(request.folder, reason);
    }
    add({ request });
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
    return anyCovers(queue.deferred, folder);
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

void setHooks(RetryHook retry, RetriedHook retried)
{
    State& queue = state();
    std::lock_guard guard(queue.mutex);
    queue.retry = std::move(retry);
    queue.retried = std::move(retried);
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

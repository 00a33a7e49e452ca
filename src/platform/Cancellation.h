#pragma once

#include <QObject>

#include <atomic>

// A request to stop work under way, shared (through a shared_ptr) by whoever may ask and whatever does
// the work. cancel() is called on the main thread and announced there once; isCancelled() may be asked
// from any thread, so work on a pool can look before its last irreversible step.
class Cancellation final : public QObject {
    Q_OBJECT
public:
    bool isCancelled() const { return m_cancelled.load(); }
    // Does nothing the second time.
    void cancel();

signals:
    void cancelled();

private:
    std::atomic<bool> m_cancelled { false };
};

/*
 * Calls tick_ every period_ on thread_; the destructor sets stopping_ under the mutex, wakes the
 * thread and joins it.
 */
#include "station/periodic_ticker.h"

#include <utility>

// thread_ is declared last, so Run starts only after the mutex, the flag and tick_ exist.
PeriodicTicker::PeriodicTicker(std::chrono::milliseconds period, std::function<void()> tick)
    : period_(period), tick_(std::move(tick)), thread_(&PeriodicTicker::Run, this) {}

PeriodicTicker::~PeriodicTicker() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    stopRequested_.notify_one();
    thread_.join();
}

void PeriodicTicker::Run() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stopRequested_.wait_for(hold, period_, [this] { return stopping_; })) {
        // The lock is dropped for the tick so the destructor can set stopping_ meanwhile; join
        // then waits for that tick to end.
        hold.unlock();
        tick_();
        hold.lock();
    }
}

// POSIX events, lock and worker threads with the semantics of their Win32
// counterparts: auto-reset events; a wait on several returns the lowest signalled index and
// consumes only that one.
#include "flash/run_sync.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <algorithm>
#include <new>
#include <vector>

namespace {

// One mutex guards every event's state; it is held only for a few instructions. A wait
// registers itself with the events it waits on, and a signal wakes only those waits, so
// that the runs of a station, each with its own events, never wake one another.
std::mutex& EventMutex() {
    static std::mutex mutex;
    return mutex;
}

constexpr uint32_t kEventMagic = 0x45564e54u;  // marks a live event
constexpr uint32_t kInvalidHandleError = 6;    // the Win32 code for an invalid handle

struct Waiter {
    std::condition_variable wake;
};

struct PosixEvent {
    uint32_t magic = kEventMagic;
    bool signalled = false;
    // The waits that sleep on this event now. An event closed while waits sleep on it is
    // freed by the last of them to leave.
    std::vector<Waiter*> waiters;
};

thread_local uint32_t lastError = 0;

PosixEvent* LiveEvent(EventHandle handle) {
    auto* event = static_cast<PosixEvent*>(handle);
    if (event == nullptr || event->magic != kEventMagic) {
        lastError = kInvalidHandleError;
        return nullptr;
    }
    return event;
}

void WakeWaiters(PosixEvent& event) {
    for (Waiter* waiter : event.waiters) {
        waiter->wake.notify_one();
    }
}

bool StoreSignal(EventHandle handle, bool signalled) {
    std::lock_guard<std::mutex> hold(EventMutex());
    PosixEvent* event = LiveEvent(handle);
    if (event == nullptr) {
        return false;
    }
    event->signalled = signalled;
    if (signalled) {
        WakeWaiters(*event);
    }
    return true;
}

// With the mutex held: the lowest signalled event's index, consumed; count when none is set;
// kWaitFailed when one of the handles is not a live event.
uint32_t TakeLowestSignalled(const EventHandle* events, uint32_t count) {
    for (uint32_t index = 0; index < count; ++index) {
        PosixEvent* event = LiveEvent(events[index]);
        if (event == nullptr) {
            return kWaitFailed;
        }
        if (event->signalled) {
            event->signalled = false;
            return index;
        }
    }
    return count;
}

void Unregister(PosixEvent* event, Waiter* waiter) {
    auto& waiters = event->waiters;
    waiters.erase(std::remove(waiters.begin(), waiters.end(), waiter), waiters.end());
    if (event->magic != kEventMagic && waiters.empty()) {
        delete event;
    }
}

}  // namespace

EventHandle CreateAutoResetEvent() {
    return new (std::nothrow) PosixEvent;
}

bool SetEventSignal(EventHandle event) {
    return StoreSignal(event, true);
}

bool ResetEventSignal(EventHandle event) {
    return StoreSignal(event, false);
}

void CloseEvent(EventHandle handle) {
    std::lock_guard<std::mutex> hold(EventMutex());
    PosixEvent* event = LiveEvent(handle);
    if (event == nullptr) {
        return;
    }
    event->magic = 0;
    if (event->waiters.empty()) {
        delete event;
    } else {
        WakeWaiters(*event);  // their waits fail, as on a closed handle
    }
}

uint32_t WaitForAnyEvent(const EventHandle* events, uint32_t count) {
    std::unique_lock<std::mutex> hold(EventMutex());
    if (count == 0) {
        lastError = 87;  // invalid parameter
        return kWaitFailed;
    }
    for (;;) {
        const uint32_t taken = TakeLowestSignalled(events, count);
        if (taken != count) {
            return taken;
        }
        Waiter waiter;
        std::vector<PosixEvent*> watched;
        for (uint32_t index = 0; index < count; ++index) {
            watched.push_back(static_cast<PosixEvent*>(events[index]));
            watched.back()->waiters.push_back(&waiter);
        }
        waiter.wake.wait(hold);
        bool closed = false;
        for (PosixEvent* event : watched) {
            closed = closed || event->magic != kEventMagic;
            Unregister(event, &waiter);
        }
        if (closed) {
            lastError = kInvalidHandleError;
            return kWaitFailed;
        }
    }
}

uint32_t WaitForEvent(EventHandle event) {
    return WaitForAnyEvent(&event, 1);
}

uint32_t LastSyncError() {
    return lastError;
}

bool StateLockType::Initialize() {
    impl_ = new (std::nothrow) std::mutex;
    return impl_ != nullptr;
}

void StateLockType::Enter() {
    static_cast<std::mutex*>(impl_)->lock();
}

void StateLockType::Leave() {
    static_cast<std::mutex*>(impl_)->unlock();
}

void StateLockType::Delete() {
    delete static_cast<std::mutex*>(impl_);
    impl_ = nullptr;
}

namespace {

struct ThreadStart {
    WorkerProcedure procedure;
    void* argument;
};

void* RunThread(void* raw) {
    ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    start.procedure(start.argument);
    return nullptr;
}

}  // namespace

WorkerThread StartWorkerThread(WorkerProcedure procedure, void* argument) {
    auto* start = new (std::nothrow) ThreadStart{procedure, argument};
    auto* thread = new (std::nothrow) pthread_t;
    if (start == nullptr || thread == nullptr ||
        pthread_create(thread, nullptr, RunThread, start) != 0) {
        delete start;
        delete thread;
        return nullptr;
    }
    return thread;
}

void JoinWorkerThread(WorkerThread thread) {
    auto* handle = static_cast<pthread_t*>(thread);
    pthread_join(*handle, nullptr);
    delete handle;
}

void DetachWorkerThread(WorkerThread thread) {
    auto* handle = static_cast<pthread_t*>(thread);
    pthread_detach(*handle);
    delete handle;
}

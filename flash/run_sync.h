// Synchronisation primitives of a repair run: auto-reset events, the state lock,
// sleeping and the worker thread. One implementation per platform (run_sync_win32.cpp,
// run_sync_posix.cpp) with the same semantics.
#pragma once

#include <cstdint>

// An auto-reset event: not signalled when created, unnamed. Null means "no event".
using EventHandle = void*;

constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;

// Null when the event could not be created.
EventHandle CreateAutoResetEvent();
// Both return false when the handle is not a live event.
bool SetEventSignal(EventHandle event);
bool ResetEventSignal(EventHandle event);
void CloseEvent(EventHandle event);

// Waits without a time-out until one of the events is signalled and returns the lowest
// signalled index; only that event is consumed, the others stay set. Returns kWaitFailed
// when the wait cannot be made (a null or closed handle, no events).
uint32_t WaitForAnyEvent(const EventHandle* events, uint32_t count);
// Waits without a time-out for one event: 0 when it came, kWaitFailed otherwise.
uint32_t WaitForEvent(EventHandle event);
// The error code of the last failed synchronisation call on this thread.
uint32_t LastSyncError();

// In run_sleep_<platform>.cpp, alone, so that a build can link a clock of its own instead.
void SleepMilliseconds(uint32_t milliseconds);

// The lock that guards a run's shared state. Never nested.
class StateLockType {
public:
    // False when the lock could not be created.
    bool Initialize();
    void Enter();
    void Leave();
    void Delete();
    bool IsInitialized() const { return impl_ != nullptr; }

private:
    void* impl_ = nullptr;
};

// Holds the lock for one scope.
class StateLockHold {
public:
    explicit StateLockHold(StateLockType& lock) : lock_(lock) { lock_.Enter(); }
    ~StateLockHold() { lock_.Leave(); }
    StateLockHold(const StateLockHold&) = delete;
    StateLockHold& operator=(const StateLockHold&) = delete;

private:
    StateLockType& lock_;
};

// A started worker thread at normal priority with the default stack.
using WorkerProcedure = uint32_t (*)(void* argument);
using WorkerThread = void*;

// Null when the thread could not be started.
WorkerThread StartWorkerThread(WorkerProcedure procedure, void* argument);
// Waits for the thread's end and releases it.
void JoinWorkerThread(WorkerThread thread);
// Releases the thread without waiting; it runs on to its end.
void DetachWorkerThread(WorkerThread thread);

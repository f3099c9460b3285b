// Win32 events, critical section and worker threads.
#include "flash/run_sync.h"

#include <windows.h>
#include <process.h>

#include <new>

// Created auto-reset and unsignalled (both FALSE), so each wait that takes the signal clears it
// again; no name, so the events of different runs never share one.
EventHandle CreateAutoResetEvent() {
    return CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

bool SetEventSignal(EventHandle event) {
    return SetEvent(event) != FALSE;
}

bool ResetEventSignal(EventHandle event) {
    return ResetEvent(event) != FALSE;
}

void CloseEvent(EventHandle event) {
    // The null check makes closing the null "no event" handle a no-op.
    if (event != nullptr) {
        CloseHandle(event);
    }
}

uint32_t WaitForAnyEvent(const EventHandle* events, uint32_t count) {
    // With bWaitAll FALSE the wait returns once any event is set; when several are, the lowest
    // index is reported and only that event is reset, e.g. events 0 and 2 set gives 0 and event 2
    // stays set.
    const DWORD result = WaitForMultipleObjects(count, events, FALSE, INFINITE);
    return result == WAIT_FAILED ? kWaitFailed : static_cast<uint32_t>(result - WAIT_OBJECT_0);
}

uint32_t WaitForEvent(EventHandle event) {
    return WaitForSingleObject(event, INFINITE) == WAIT_FAILED ? kWaitFailed : 0;
}

uint32_t LastSyncError() {
    return GetLastError();
}

bool StateLockType::Initialize() {
    // impl_ stays null when the allocation fails, so IsInitialized reports false.
    auto* section = new (std::nothrow) CRITICAL_SECTION;
    if (section != nullptr) {
        InitializeCriticalSection(section);
    }
    impl_ = section;
    return impl_ != nullptr;
}

void StateLockType::Enter() {
    EnterCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
}

void StateLockType::Leave() {
    LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(impl_));
}

void StateLockType::Delete() {
    auto* section = static_cast<CRITICAL_SECTION*>(impl_);
    // Tolerates a lock never initialized or already deleted; clearing impl_ makes IsInitialized
    // report false afterwards.
    if (section != nullptr) {
        DeleteCriticalSection(section);
        delete section;
    }
    impl_ = nullptr;
}

namespace {

struct ThreadStart {
    WorkerProcedure procedure;
    void* argument;
};

unsigned __stdcall RunThread(void* raw) {
    // The start block is copied and freed on the new thread itself, so the starting thread never
    // waits on it; the procedure's result becomes the thread's exit code.
    ThreadStart start = *static_cast<ThreadStart*>(raw);
    delete static_cast<ThreadStart*>(raw);
    return start.procedure(start.argument);
}

}  // namespace

WorkerThread StartWorkerThread(WorkerProcedure procedure, void* argument) {
    auto* start = new (std::nothrow) ThreadStart{procedure, argument};
    if (start == nullptr) {
        return nullptr;
    }
    // _beginthreadex rather than CreateThread: the worker uses the C run-time library.
    const uintptr_t thread = _beginthreadex(nullptr, 0, RunThread, start, 0, nullptr);
    if (thread == 0) {
        // RunThread never ran, so the block is freed here instead.
        delete start;
        return nullptr;
    }
    // A real thread handle: Join waits on it and closes it, and Detach only closes it, which does
    // not stop the thread.
    return reinterpret_cast<WorkerThread>(thread);
}

void JoinWorkerThread(WorkerThread thread) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

void DetachWorkerThread(WorkerThread thread) {
    CloseHandle(thread);
}

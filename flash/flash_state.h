// The state that one repair run shares between the thread that drives it and the worker that
// runs the boot exchange. The window program keeps one for the whole process
// (TheFlashState()); a station keeps one per board, so that no run sees another's.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "flash/run_sync.h"
#include "serial/serial_port.h"

// One segment of the repair image in memory: a heap block of exactly size bytes.
struct ImageSegment {
    uint8_t* buffer = nullptr;
    int32_t size = 0;
};

constexpr int kSegmentCount = 3;
constexpr size_t kPortNameSize = 200;
// Room for a whole path on every platform: a path that does not fit is refused, never cut.
constexpr size_t kPathTextSize = 1024;
constexpr size_t kRunTextSize = 4096;

struct FlashState {
    PortHandle m_hPort = kInvalidPortHandle;
    ImageSegment Segments[kSegmentCount];  // segments 1, 2 and 3
    char PortName[kPortNameSize] = {};
    char ExeFolder[kPathTextSize] = {};
    char ImagePath[kPathTextSize] = {};

    int32_t StageTotal = 0;
    int32_t StageCount = 0;
    int32_t ChunkTotal = 0;
    int32_t ChunkCount = 0;

    char Transcript[kRunTextSize] = {};
    char ErrorText[kRunTextSize] = {};
    uint32_t TranscriptShown = 0;

    EventHandle EvProgress = nullptr;
    EventHandle EvSuccess = nullptr;
    EventHandle EvFailure = nullptr;
    EventHandle EvTranscript = nullptr;
    EventHandle EvPowerKeyAsk = nullptr;
    EventHandle EvPowerKeyDone = nullptr;
    StateLockType StateLock;

    // Set when the worker is to end at its next step instead of going on with the exchange:
    // by the run when it stops waiting for the worker's final event (a failed wait), or by
    // whoever owns the run when the run is given up (AbandonRun).
    std::atomic<bool> AbandonRequested{false};
};

// The window program's one state.
FlashState& TheFlashState();

// Sets one event of the state inside StateLock.
void SignalEvent(FlashState& state, EventHandle event);

// Appends text to Transcript inside StateLock.
void AppendTranscript(FlashState& state, const char* text);

// Frees the three segment buffers, in order, and zeroes their sizes.
void FreeSegments(FlashState& state);

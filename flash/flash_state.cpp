// The process's one run state and the helpers both threads use on it.
#include "flash/flash_state.h"

#include <cstdlib>
#include <cstring>

FlashState& TheFlashState() {
    static FlashState state;
    return state;
}

void SignalEvent(FlashState& state, EventHandle event) {
    StateLockHold hold(state.StateLock);
    SetEventSignal(event);
}

void AppendTranscript(FlashState& state, const char* text) {
    StateLockHold hold(state.StateLock);
    const size_t used = std::strlen(state.Transcript);
    const size_t room = sizeof(state.Transcript) - used;
    // A complete exchange stays far below the buffer; never write past it all the same.
    std::strncat(state.Transcript + used, text, room - 1);
}

void FreeSegments(FlashState& state) {
    for (ImageSegment& segment : state.Segments) {
        std::free(segment.buffer);
        segment.buffer = nullptr;
        segment.size = 0;
    }
}

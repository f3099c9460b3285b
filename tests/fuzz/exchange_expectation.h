// What the rules of the boot exchange make of a board's input, worked out on the board's
// side without the engine: how many prompts the host accepts, how the exchange ends, what
// the host writes and how many reads and pauses it takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/board_input.h"

constexpr int kPromptCount = 9;

struct ExpectedExchange {
    int promptsAccepted = 0;  // 9: the exchange succeeds
    std::string errorText;    // of a failure
    int reads = 0;
    int emptyReads = 0;
    uint64_t pauseMilliseconds = 0;  // the waits' pauses, and the one before success
    bool deviceGone = false;         // a failure after the device went away

    bool Succeeds() const { return promptsAccepted == kPromptCount; }
};

ExpectedExchange ExpectExchange(const BoardInput& input);

// The host's writes, each with its boundaries, once this many prompts have been accepted.
std::vector<std::string> ExpectedWrites(const BoardInput& input, int promptsAccepted);

// The transcript up to the wait for the next prompt (the whole one after the ninth).
std::string ExpectedTranscript(const BoardInput& input, int promptsAccepted);

// The stage the progress bar ends on.
int32_t ExpectedStage(int promptsAccepted);

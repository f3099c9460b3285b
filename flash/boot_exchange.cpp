// The boot exchange: the board prompts with single bytes, the host answers with commands,
// load addresses, sizes and the three segments. Every end signals EvSuccess or EvFailure.
#include "flash/boot_exchange.h"

#include <cstdio>
#include <cstring>

namespace {

// Load address sent in the header before segment 0.
constexpr uint32_t kFirstLoaderAddress = 0;
// Load address sent before both segment 1 and segment 2.
constexpr uint32_t kMainImageAddress = 0x80000004u;
// Segments go out in whole chunks of this size; only whole chunks count toward the chunk progress
// bar.
constexpr int32_t kChunkSize = 100;
// Most bytes ReportBootId reads after the unexpected one, so its count is at most 201 and its
// terminator fits the 512-byte buffer.
constexpr uint32_t kIdTextLength = 200;

// The first wait has its own budget and pause; WaitForPrompt recognises it only by this budget
// value.
constexpr int32_t kFirstWaitBudget = 100;
constexpr uint32_t kFirstWaitPause = 1;
constexpr int32_t kWaitBudget = 50;
constexpr uint32_t kWaitPause = 10;

// Drives the fixed prompt-and-answer sequence on the worker thread. Every exit from Run has
// already set EvSuccess or EvFailure.
class BootExchange {
public:
    explicit BootExchange(FlashState& state) : state_(state) {}

    void Run();

private:
    bool WaitForPrompt(char prompt, int32_t budget, uint32_t pause);
    bool WaitForPowerKey();
    void SendLoadHeader(uint32_t address, int32_t size);
    bool SendSegment(const ImageSegment& segment);
    void AdvanceStage();

    void SendCommand(const char* line, const void* bytes, uint32_t count);
    void Append(const char* line) { AppendTranscript(state_, line); }
    void Signal(EventHandle event) { SignalEvent(state_, event); }
    // Reports a failure end; false, so that a step can end with it.
    bool Fail(const char* reason);
    bool Abandoned();

    FlashState& state_;
    // Only BufIn[0] is used, one byte per read; BufOut holds outgoing commands and headers.
    uint8_t BufIn[512] = {};
    uint8_t BufOut[100] = {};
    char str[2048] = {};
};

void BootExchange::Run() {
    {
        StateLockHold hold(state_.StateLock);
        // Cleared under the lock because the interface thread reads Transcript in
        // CopyNewTranscript.
        state_.Transcript[0] = '\0';
    }
    const ImageSegment* segments = state_.Segments;

    if (!WaitForPrompt('5', kFirstWaitBudget, kFirstWaitPause))
        return;
    SendCommand("Sending 'A'\r\n", "A", 1);
    Signal(state_.EvTranscript);

    if (!WaitForPrompt('5', kWaitBudget, kWaitPause))
        return;
    SendCommand("Sending 'U3'\r\n", "U3", 2);
    Signal(state_.EvTranscript);

    if (!WaitForPrompt('R', kWaitBudget, kWaitPause))
        return;
    SendLoadHeader(kFirstLoaderAddress, segments[0].size);
    Append("Sending First Loader\r\n");
    Signal(state_.EvTranscript);
    if (!SendSegment(segments[0]))
        return;

    if (!WaitForPrompt('X', kWaitBudget, kWaitPause))
        return;
    AdvanceStage();
    // Waits on EvPowerKeyDone next, which AnswerPowerKey sets after the operator's answer, or
    // StopWorker sets when the run is being abandoned.
    Signal(state_.EvPowerKeyAsk);
    if (!WaitForPowerKey())
        return;

    SendCommand("Sending 'p'\r\n", "p", 1);
    SendLoadHeader(kMainImageAddress, segments[1].size);
    Signal(state_.EvTranscript);

    if (!WaitForPrompt('o', kWaitBudget, kWaitPause))
        return;
    Signal(state_.EvTranscript);
    if (!SendSegment(segments[1]))
        return;
    AdvanceStage();

    if (!WaitForPrompt('t', kWaitBudget, kWaitPause))
        return;
    Signal(state_.EvTranscript);
    if (!WaitForPrompt('t', kWaitBudget, kWaitPause))
        return;

    SendCommand("Sending 'FILL'\r\n", "Fill", 4);
    SendLoadHeader(kMainImageAddress, segments[2].size);
    Signal(state_.EvTranscript);

    if (!WaitForPrompt('Z', kWaitBudget, kWaitPause))
        return;
    Signal(state_.EvTranscript);
    if (!SendSegment(segments[2]))
        return;
    AdvanceStage();

    if (!WaitForPrompt('O', kWaitBudget, kWaitPause))
        return;
    Signal(state_.EvTranscript);
    SleepMilliseconds(100);
    Signal(state_.EvSuccess);
}

// False when the exchange has ended: the failure is already reported.
bool BootExchange::WaitForPrompt(char prompt, int32_t budget, uint32_t pause) {
    // Any wait called with a budget of 100 gets the first-wait handling of stray bytes.
    const bool firstWait = budget == kFirstWaitBudget;
    uint32_t dropped = 0;
    // Countdown drops only on empty reads, so with a budget of 50 the 50th empty read fails after
    // 49 pauses.
    for (int32_t countdown = budget;;) {
        if (Abandoned())
            return Fail(kAbandonedText);
        const uint32_t Readed = ReadPort(state_.m_hPort, BufIn, 1);
        if (Readed > 0 && BufIn[0] == static_cast<uint8_t>(prompt)) {
            std::snprintf(str, sizeof(str), "Found '%c'\r\n", prompt);
            Append(str);
            return true;
        }
        // Dropped bytes use neither countdown nor pause; bytes 1 to 119,999 are skipped, and the
        // 120,000th ends the wait as a time-out below.
        if (Readed > 0 && firstWait && ++dropped < kFirstWaitDropLimit) {
            continue;  // a banner or line noise before the board's first prompt
        }
        if (Readed > 0 && !firstWait) {
            // ReportBootId has already written ErrorText, so the failure is signalled directly
            // rather than through Fail.
            ReportBootId(state_, BufIn[0]);
            Signal(state_.EvFailure);
            return false;
        }
        if (Readed > 0 || --countdown <= 0) {
            Fail("Timeout error\r\n");
            return false;
        }
        SleepMilliseconds(pause);
    }
}

bool BootExchange::WaitForPowerKey() {
    if (WaitForEvent(state_.EvPowerKeyDone) == kWaitFailed) {
        Fail("Error wait power key\r\n");
        return false;
    }
    // True when not abandoned; otherwise Fail reports and yields false.
    return !Abandoned() || Fail(kAbandonedText);
}

// Sends four address bytes and then four size bytes, each copied from memory as is, logging each
// value first.
void BootExchange::SendLoadHeader(uint32_t address, int32_t size) {
    const uint32_t StartAdress = address;
    std::memcpy(BufOut, &StartAdress, 4);  // little-endian on every target
    std::snprintf(str, sizeof(str), "Sending start adress = %X\r\n", StartAdress);
    Append(str);
    WritePort(state_.m_hPort, BufOut, 4);

    std::memcpy(BufOut, &size, 4);
    std::snprintf(str, sizeof(str), "Sending size = %d\r\n", size);
    Append(str);
    WritePort(state_.m_hPort, BufOut, 4);
}

// False when the run has been abandoned meanwhile: the failure is already reported.
bool BootExchange::SendSegment(const ImageSegment& segment) {
    const int32_t size = segment.size;
    // A 250-byte segment gives 2 chunks: ChunkTotal becomes 2, the loop sends 200 bytes, and the
    // last 50 follow after the loop.
    const int32_t chunks = size / kChunkSize;
    {
        StateLockHold hold(state_.StateLock);
        state_.ChunkTotal = chunks;
    }
    for (int32_t chunk = 0; chunk < chunks; ++chunk) {
        if (Abandoned())
            return Fail(kAbandonedText);
        WritePort(state_.m_hPort, segment.buffer + chunk * kChunkSize, kChunkSize);
        // Counter and progress signal change under the lock, so ShowProgress sees a consistent
        // count.
        StateLockHold hold(state_.StateLock);
        state_.ChunkCount += 1;
        SetEventSignal(state_.EvProgress);
    }
    // The remainder is sent without an abandon check and is not counted as progress.
    if (size % kChunkSize != 0) {
        WritePort(state_.m_hPort, segment.buffer + chunks * kChunkSize, size % kChunkSize);
    }
    return true;
}

void BootExchange::AdvanceStage() {
    StateLockHold hold(state_.StateLock);
    state_.StageCount += 1;
    // Restarts the chunk bar for the next segment.
    state_.ChunkCount = 0;
    SetEventSignal(state_.EvProgress);
}

void BootExchange::SendCommand(const char* line, const void* bytes, uint32_t count) {
    Append(line);
    // BufOut holds 100 bytes, so count must stay within that; the commands here are 1 to 4 bytes.
    std::memcpy(BufOut, bytes, count);
    WritePort(state_.m_hPort, BufOut, count);
}

bool BootExchange::Fail(const char* reason) {
    std::snprintf(state_.ErrorText, sizeof(state_.ErrorText), "%s", reason);
    Signal(state_.EvFailure);
    return false;
}

bool BootExchange::Abandoned() {
    // Set from other threads by AbandonRun or StopWorker.
    return state_.AbandonRequested.load();
}

}  // namespace

void RunBootExchange(FlashState& state) {
    BootExchange exchange(state);
    exchange.Run();
}

uint32_t BootExchangeThread(void* state) {
    RunBootExchange(*static_cast<FlashState*>(state));
    return 0;
}

int ReportBootId(FlashState& state, uint8_t unexpected) {
    uint8_t BufIn[512];
    BufIn[0] = unexpected;
    // Example: unexpected byte 'E' followed by "rr\r" gives count 4; index 3 holds 13, so the
    // control-byte message with 13 and i = 3 is written.
    uint32_t count = 1 + ReadPort(state.m_hPort, BufIn + 1, kIdTextLength);
    BufIn[count] = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The first byte below 0x20 is reported by its value and index instead of the text.
        if (BufIn[i] < 0x20) {
            std::snprintf(state.ErrorText, sizeof(state.ErrorText),
                          "Error Reading byte < 20 '%d' i = %d\r\n", BufIn[i], static_cast<int>(i));
            return 0;
        }
    }
    std::snprintf(state.ErrorText, sizeof(state.ErrorText), "Error BootID receive = '%s'\r\n",
                  reinterpret_cast<const char*>(BufIn));
    return 0;
}

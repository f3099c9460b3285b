// A whole repair run against the board an input describes, and the checks on how it ended.
#include "tests/fuzz/exchange_case.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "flash/boot_exchange.h"
#include "flash/repair_run.h"
#include "tests/fuzz/board_input.h"
#include "tests/fuzz/exchange_expectation.h"
#include "tests/fuzz/virtual_clock.h"
#include "tests/support/scripted_port.h"
#include "tests/support/test_window.h"

namespace {

// Texts compared verbatim with what the test window records: the key prompt box, the two final
// boxes and the log line once the port is closed.
constexpr char kKeyPrompt[] = "Отпустите клавишу POWER и SA2";
constexpr char kSuccessBox[] = "Прошика ПО ОК";
constexpr char kFailureBox[] = "Ошибка записи данных";
constexpr char kPortClosed[] = "Закрыли порт\r\n";

// The budgets: wait 1 reads silence 100 times at most and fewer than kFirstWaitDropLimit
// other bytes before its prompt; waits 2 to 9 read silence 50 times at most, and one byte;
// an unexpected byte costs one more read; an empty read takes 102 ms.
constexpr int kMaxEmptyReads = 100 + 8 * 50 + 1;
// 100 + kFirstWaitDropLimit + 8 * 51 + 1, that is 509 reads plus the drop limit.
constexpr int kMaxReads = 100 + static_cast<int>(kFirstWaitDropLimit) + 8 * (50 + 1) + 1;
// 99 + 3920 + 100 = 4119 ms of virtual pauses at most.
constexpr uint64_t kMaxPauseMilliseconds = 99 * 1 + 8 * 49 * 10 + 100;
constexpr uint64_t kEmptyReadMilliseconds = 102;
// kMaxEmptyReads is 501, so 501 * 102 + 4119 = 55221 ms.
constexpr uint64_t kMaxRunMilliseconds =
    kMaxEmptyReads * kEmptyReadMilliseconds + kMaxPauseMilliseconds;

// The worker's end, seen from outside: the run detaches its worker, so the case learns of
// the end through the procedure it starts in its place. One run at a time.
struct WorkerWatch {
    // Guards hasEnded, which the worker thread sets and the case waits on.
    std::mutex mutex;
    std::condition_variable ended;
    bool hasEnded = false;
    // The run's own worker procedure and argument, stored by StartWatchedWorker and called by
    // WatchedWorker.
    WorkerProcedure procedure = nullptr;
    void* argument = nullptr;
    // Copied from the input's outwaitWorker for each run; read by OutwaitingWait.
    bool outwait = false;
    // Final events still set once the worker has ended: a second EvSuccess or EvFailure.
    bool extraFinalEvent = false;

    // The predicate covers a worker that ended before the wait began as well as spurious wakeups.
    void AwaitEnd() {
        std::unique_lock<std::mutex> hold(mutex);
        ended.wait(hold, [this] { return hasEnded; });
    }
};

// A single global, so RunExchangeCase resets its flags before each run; two runs at once would
// share it.
WorkerWatch watch;

// Its own argument is unused: the real one was stored in watch before the thread started.
uint32_t WatchedWorker(void*) {
    watch.procedure(watch.argument);
    std::lock_guard<std::mutex> hold(watch.mutex);
    watch.hasEnded = true;
    watch.ended.notify_all();  // under the lock: the case may end the moment it is released
    return 0;
}

// Stores the procedure before starting the thread, so the thread always finds it set.
WorkerThread StartWatchedWorker(WorkerProcedure procedure, void* argument) {
    watch.procedure = procedure;
    watch.argument = argument;
    return StartWorkerThread(WatchedWorker, nullptr);
}

// In the outwaiting mode the run goes on from its final event only once the worker has
// ended, so that any other final event it set is still there to be seen.
uint32_t OutwaitingWait(const EventHandle* events, uint32_t count) {
    // Positions 1 and 2 of the run's event array are taken as its two final events.
    const uint32_t index = WaitForAnyEvent(events, count);
    if (watch.outwait && (index == 1 || index == 2)) {
        watch.AwaitEnd();
        // The probe is set, so the next wait never blocks; an earlier-listed final event that is
        // set is reported ahead of it, so any index but 2 means the worker set a final event again
        // after the run consumed the first.
        EventHandle probe = CreateAutoResetEvent();
        SetEventSignal(probe);
        const EventHandle finals[] = {events[1], events[2], probe};
        watch.extraFinalEvent = WaitForAnyEvent(finals, 3) != 2;
        CloseEvent(probe);
    }
    return index;
}

// Computed once per process and reused by every run.
const std::string& TempFolder() {
    static const std::string folder = std::filesystem::temp_directory_path().string();
    return folder;
}

// The process id keeps parallel fuzzer processes from sharing a file; each run in one process
// rewrites the same path.
const std::string& ImagePath() {
    static const std::string path = (std::filesystem::path(TempFolder()) /
                                     ("repairveld-exchange-" + std::to_string(getpid()) + ".bin"))
                                        .string();
    return path;
}

// The file is closed even after a short write; success needs every byte written and fclose to
// succeed.
bool WriteFile(const std::string& path, const std::string& content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    return std::fclose(file) == 0 && written;
}

// Keeps the first rule a run broke. Texts are made only for a broken rule: most runs keep
// them all, and the fuzzer runs millions.
class Verdict {
public:
    // Later rules are ignored, so the report names the first break the checks found.
    void Broken(const std::string& rule) {
        if (violation_.empty()) {
            violation_ = rule;
        }
    }
    std::string Violation() const { return violation_; }

private:
    std::string violation_;
};

// Control bytes, bytes from 0x7F up and the backslash become \xNN, so a UTF-8 or binary text
// prints unambiguously: "A\r" shows as "A\x0D".
std::string Quoted(const std::string& text) {
    std::string quoted;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02X", byte);
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return "\"" + quoted + "\"";
}

// One string per write, so the comparison checks write boundaries as well as bytes.
std::vector<std::string> WrittenBlocks() {
    std::vector<std::string> blocks;
    for (const WrittenBlock& block : ScriptedPort::Instance().Writes()) {
        blocks.push_back(block.bytes);
    }
    return blocks;
}

// An empty tail always matches; otherwise the last tail.size() texts must equal the tail in order.
bool EndsWith(const std::vector<std::string>& texts, const std::vector<std::string>& tail) {
    return texts.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), texts.end() - tail.size());
}

// The run must open and close the port exactly once and leave every handle, segment, event and the
// lock released.
void CheckReleased(Verdict& verdict, const FlashState& state) {
    const ScriptedPort& port = ScriptedPort::Instance();
    if (port.OpenCount() != 1 || port.CloseCount() != 1) {
        verdict.Broken("the port was opened " + std::to_string(port.OpenCount()) +
                       " times and closed " + std::to_string(port.CloseCount()) + " times");
    }
    if (state.m_hPort != kInvalidPortHandle) {
        verdict.Broken("the port handle was kept");
    }
    for (const ImageSegment& segment : state.Segments) {
        if (segment.buffer != nullptr || segment.size != 0) {
            verdict.Broken("a segment was kept");
        }
    }
    for (EventHandle event : {state.EvProgress, state.EvSuccess, state.EvFailure,
                              state.EvTranscript, state.EvPowerKeyAsk, state.EvPowerKeyDone}) {
        if (event != nullptr) {
            verdict.Broken("an event was kept");
        }
    }
    if (state.StateLock.IsInitialized()) {
        verdict.Broken("the lock was kept");
    }
}

// Time is virtual: each empty read counts 102 ms, added to the clock's pauses. Checks both the
// fixed ceilings and the exact counts the rules predict for this input; writeLimit is the write
// count of a run that accepts every prompt.
void CheckBudgets(Verdict& verdict, const ExpectedExchange& expected, size_t writeLimit) {
    const ScriptedPort& port = ScriptedPort::Instance();
    const uint64_t pauses = VirtualMilliseconds();
    const uint64_t runTime = port.EmptyReads() * kEmptyReadMilliseconds + pauses;
    if (port.EmptyReads() > kMaxEmptyReads || pauses > kMaxPauseMilliseconds ||
        runTime > kMaxRunMilliseconds) {
        verdict.Broken("beyond the budgets: " + std::to_string(port.EmptyReads()) +
                       " empty reads, " + std::to_string(pauses) + " ms of pauses");
    }
    if (port.Reads() > kMaxReads || port.Writes().size() > writeLimit) {
        verdict.Broken("beyond the budgets: " + std::to_string(port.Reads()) + " reads, " +
                       std::to_string(port.Writes().size()) + " writes");
    }
    if (port.Reads() != expected.reads || port.EmptyReads() != expected.emptyReads ||
        pauses != expected.pauseMilliseconds) {
        verdict.Broken("reads, empty reads, pauses: " + std::to_string(port.Reads()) + ", " +
                       std::to_string(port.EmptyReads()) + ", " + std::to_string(pauses) +
                       " ms; the rules call for " + std::to_string(expected.reads) + ", " +
                       std::to_string(expected.emptyReads) + ", " +
                       std::to_string(expected.pauseMilliseconds) + " ms");
    }
}

// Compares what the window, state and port show against what the rules predict from the number of
// prompts the board's input lets the run accept.
void CheckOutcome(Verdict& verdict, const BoardInput& input, const ExpectedExchange& expected,
                  const FlashState& state, const TestWindow& window, RunOutcome outcome) {
    const bool succeeds = expected.Succeeds();
    if (outcome != (succeeds ? RunOutcome::Succeeded : RunOutcome::Failed)) {
        verdict.Broken(succeeds ? "the run did not succeed after the nine prompts"
                                : "the run did not fail after " +
                                      std::to_string(expected.promptsAccepted) + " prompts");
    }
    std::vector<std::string> boxes;
    // The key prompt box is shown only once the run has accepted at least four prompts.
    if (expected.promptsAccepted >= 4) {
        boxes.push_back(kKeyPrompt);
    }
    boxes.push_back(succeeds ? kSuccessBox : kFailureBox);
    // The final box must also be the window's very last action.
    if (window.boxes != boxes || window.actions.back() != "box:" + boxes.back()) {
        verdict.Broken("the window's message boxes, or their order");
    }
    if (watch.extraFinalEvent) {
        verdict.Broken("the worker set a second final event");
    }

    // The expected transcript depends only on the input and how many prompts were accepted.
    const std::string transcript = ExpectedTranscript(input, expected.promptsAccepted);
    if (state.Transcript != transcript) {
        verdict.Broken("transcript " + Quoted(state.Transcript) + ", not " + Quoted(transcript));
    }
    if (!succeeds && state.ErrorText != expected.errorText) {
        verdict.Broken("error text " + Quoted(state.ErrorText) + ", not " +
                       Quoted(expected.errorText));
    }
    // The log must end with the transcript, then the error text on failure, then the port-closed
    // line.
    std::vector<std::string> logTail{transcript};
    if (!succeeds) {
        logTail.push_back(expected.errorText);
    }
    logTail.push_back(kPortClosed);
    if (!EndsWith(window.logTexts, logTail)) {
        verdict.Broken("the log's end");
    }
    // When the device goes away the window must hear of it exactly once, and its next action must
    // be the log of the whole transcript.
    const auto gone = std::find(window.actions.begin(), window.actions.end(), "gone");
    const bool toldGone = gone != window.actions.end();
    if (toldGone != expected.deviceGone ||
        (toldGone && (gone + 1 == window.actions.end() || gone[1] != "log:" + transcript ||
                      std::count(gone, window.actions.end(), "gone") != 1))) {
        verdict.Broken(expected.deviceGone ? "the window was not told once, before the log, "
                                             "that the port's device went away"
                                           : "the window was told the port's device went away");
    }

    const std::vector<std::string> written = WrittenBlocks();
    if (written != ExpectedWrites(input, expected.promptsAccepted)) {
        verdict.Broken("the writes after " + std::to_string(expected.promptsAccepted) +
                       " prompts: " + std::to_string(written.size()) + " blocks, " +
                       Quoted(ScriptedPort::Instance().WrittenBytes()));
    }
    // The stage bar's last position must match the stage reached after that many prompts.
    const int32_t stage = window.positions[static_cast<int>(ProgressBar::Stage)];
    if (stage != ExpectedStage(expected.promptsAccepted)) {
        verdict.Broken("the stage bar ends at " + std::to_string(stage));
    }
}

}  // namespace

// Order matters: the image file and the scripted port are ready before the run starts, the file is
// removed once it returns, and checks run only after the worker has ended, since a detached worker
// can still touch the port and state.
ExchangeCaseResult RunExchangeCase(const uint8_t* data, size_t size) {
    const BoardInput input = DecodeBoardInput(data, size);
    const ExpectedExchange expected = ExpectExchange(input);
    const std::string& imagePath = ImagePath();
    // Without the image file no run can take place, so the process stops.
    if (!WriteFile(imagePath, FuzzImageFile(input))) {
        std::perror(imagePath.c_str());
        std::abort();
    }

    ScriptedPort& port = ScriptedPort::Instance();
    port.Reset();
    ScriptBoard(input, port);
    ResetVirtualClock();
    watch.hasEnded = false;
    watch.outwait = input.outwaitWorker;
    watch.extraFinalEvent = false;

    // A fresh state for each run: nothing of one input carries over to the next.
    auto state = std::make_unique<FlashState>();
    TestWindow window;
    window.selectedPort = "COM3";
    // Stays EndedBeforeWorker only if the run never got its worker going.
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    RunOptions options;
    // Both pointers point into static strings, so they stay valid for the whole run.
    options.exeFolder = TempFolder().c_str();
    options.imagePath = imagePath.c_str();
    options.outcome = &outcome;
    // The run's worker start and its waits go through the watch, which is how the case learns of
    // the worker's end and of a second final event.
    options.platform.startWorker = StartWatchedWorker;
    options.platform.waitForAny = OutwaitingWait;

    const int result = RepairLoader(*state, window, options);
    std::remove(imagePath.c_str());

    Verdict verdict;
    if (result != 0) {
        verdict.Broken("RepairLoader gave " + std::to_string(result));
    }
    if (outcome == RunOutcome::EndedBeforeWorker) {
        verdict.Broken("the worker did not start");
    } else {
        // Waiting only when a worker started; otherwise hasEnded would never be set.
        watch.AwaitEnd();
    }
    CheckOutcome(verdict, input, expected, *state, window, outcome);
    CheckReleased(verdict, *state);
    // No run may write more blocks than a run that accepts every prompt.
    CheckBudgets(verdict, expected, ExpectedWrites(input, kPromptCount).size());
    // The violation is empty when every check held.
    return {verdict.Violation(), outcome == RunOutcome::Succeeded, expected.promptsAccepted};
}

// One whole repair of the board's boot loader, driven from one thread (the window's): find
// the executable's folder, open the chosen port, load the image, run the boot exchange on a
// worker and serve its events until it ends. The window is reached only through RunWindow;
// everything of the run lives in the FlashState it is given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/flash_state.h"
#include "flash/run_sync.h"
#include "flash/message_sink.h"

constexpr char kExecutableName[] = "RepairVELDLoader.exe";

enum class ProgressBar { Stage, Chunk };

// What a repair run needs from its window. Every change is shown at once.
class RunWindow : public MessageSink {
public:
    virtual void ClearLog() = 0;
    // Copies the selected port's name; false when no port is selected.
    virtual bool SelectedPortName(char* name, size_t size) = 0;
    // Bar range 0..upper and position.
    virtual void SetBarRange(ProgressBar bar, int32_t upper) = 0;
    virtual void SetBarPosition(ProgressBar bar, int32_t position) = 0;
    // The key prompt, answered when this returns: a message box unless the window knows a
    // better way to ask.
    virtual void ShowKeyPrompt(const char* text) { ShowMessage(text); }
    // The port's device went away during the run (its adapter was pulled out), told before
    // the failure is logged: a window that can say so tells the operator it was the adapter,
    // not the board.
    virtual void PortDeviceWentAway() {}
};

// How a run ended, for callers that report it further (the command line's exit status).
enum class RunOutcome { EndedBeforeWorker, Succeeded, Failed, WaitAbandoned };

// The platform services a run uses, replaceable so that every end of a run can be reached.
struct RunPlatform {
    bool (*initializeLock)(StateLockType& lock);
    EventHandle (*createEvent)();
    uint32_t (*waitForAny)(const EventHandle* events, uint32_t count);
    WorkerThread (*startWorker)(WorkerProcedure procedure, void* argument);
};
RunPlatform DefaultRunPlatform();

struct RunOptions {
    // The executable's path to search for kExecutableName; null: the running module's path.
    const char* modulePath = nullptr;
    // Set: the run takes this folder as it is and skips the name search.
    const char* exeFolder = nullptr;
    // Set: the image is loaded from this path instead of the folder's image_repair.bin.
    const char* imagePath = nullptr;
    // Set: the run takes this port, already open, instead of opening the selected port's
    // name (a station holds its port while it waits for a board). The run configures it and
    // closes it at its end like a port it opened itself.
    PortHandle openPort = kInvalidPortHandle;
    RunPlatform platform = DefaultRunPlatform();
    // Set: receives how the run ended.
    RunOutcome* outcome = nullptr;
};

// -1 when the run ended before the worker started, 0 once the wait loop has ended. Runs on
// the window program's one state.
int RepairLoader(RunWindow& window, const RunOptions& options = RunOptions());
// The same on a state of the caller's: runs on different states go on at once, unaware of
// each other.
int RepairLoader(FlashState& state, RunWindow& window, const RunOptions& options = RunOptions());

// Gives up the run on this state from another thread: its worker ends at its next step (within
// one read or one chunk) as a failure with kAbandonedText, and the run ends as after any
// failure. A run that has not started its worker yet is abandoned as soon as it does; the
// request ends with the worker it has ended. A key prompt still open must be answered by the
// window for the run to get there.
void AbandonRun(FlashState& state);

// Closes the port, logs "Закрыли порт", frees the three segments.
void ReleaseRunResources(FlashState& state, MessageSink& log);

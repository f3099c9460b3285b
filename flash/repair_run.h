// One whole repair of the board's boot loader, driven from the user-interface thread: find
// the executable's folder, open the chosen port, load the image, run the boot exchange on a
// worker and serve its events until it ends. The window is reached only through RunWindow.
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
    RunPlatform platform = DefaultRunPlatform();
    // Set: receives how the run ended.
    RunOutcome* outcome = nullptr;
};

// -1 when the run ended before the worker started, 0 once the wait loop has ended.
int RepairLoader(RunWindow& window, const RunOptions& options = RunOptions());

// Closes the port, logs "Закрыли порт", frees the three segments.
void ReleaseRunResources(FlashState& state, MessageSink& log);

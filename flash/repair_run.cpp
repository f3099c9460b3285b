// The repair run on the user-interface thread: preparation, the worker's start and the wait
// loop that serves its events until the exchange ends.
#include "flash/repair_run.h"

#include <cstdio>
#include <cstring>

#include "flash/boot_exchange.h"
#include "flash/module_path.h"
#include "flash/repair_image.h"

namespace {

constexpr uint32_t kHandleCount = 5;
// Room for the longest message with a whole path in it: nothing is cut.
constexpr size_t kMessageSize = kPathTextSize + 200;

bool InitializeStateLock(StateLockType& lock) {
    return lock.Initialize();
}

class RepairRun {
public:
    RepairRun(FlashState& state, RunWindow& window, const RunOptions& options)
        : state_(state), window_(window), options_(options) {}

    int Execute();

private:
    bool FindExeFolder();
    bool OpenPort();
    bool LoadImage();
    bool CreateSyncObjects();
    void ResetProgress();
    int WaitLoop();

    void ShowProgress();
    void CopyNewTranscript();
    void AnswerPowerKey();
    int EndWithOutcome(const char* outcome, bool failed);
    int EndWithoutWorker(const char* reason);
    void StopWorker();
    void CloseSyncObjects();

    void SetOutcome(RunOutcome outcome) {
        if (options_.outcome != nullptr) {
            *options_.outcome = outcome;
        }
    }
    void Log(const char* text) { window_.AppendLog(text); }
    void Show(const char* text) { window_.ShowMessage(text); }
    void ShowThenLog(const char* text) {
        Show(text);
        Log(text);
    }

    FlashState& state_;
    RunWindow& window_;
    const RunOptions& options_;
    WorkerThread worker_ = nullptr;
    char str[kMessageSize] = {};
};

int RepairRun::Execute() {
    SetOutcome(RunOutcome::EndedBeforeWorker);
    Log("Enter Flash Bootloader\r\n");
    window_.ClearLog();
    state_.TranscriptShown = 0;

    if (!FindExeFolder() || !OpenPort() || !LoadImage()) {
        return -1;
    }
    if (!CreateSyncObjects()) {
        return EndWithoutWorker("Ошибка создания событий обмена\r\n");
    }
    ResetProgress();
    worker_ = options_.platform.startWorker(BootExchangeThread, &state_);
    if (worker_ == nullptr) {
        return EndWithoutWorker("Ошибка запуска потока обмена\r\n");
    }
    return WaitLoop();
}

bool RepairRun::FindExeFolder() {
    if (options_.exeFolder != nullptr) {
        const int length =
            std::snprintf(state_.ExeFolder, sizeof(state_.ExeFolder), "%s", options_.exeFolder);
        return length >= 0 && static_cast<size_t>(length) < sizeof(state_.ExeFolder);
    }
    char lpszPtah[kPathTextSize] = {};
    if (options_.modulePath != nullptr) {
        std::snprintf(lpszPtah, sizeof(lpszPtah), "%s", options_.modulePath);
    } else {
        GetOwnModulePath(lpszPtah, sizeof(lpszPtah));
    }
    char* name = std::strstr(lpszPtah, kExecutableName);
    if (name == nullptr) {
        std::snprintf(str, sizeof(str), "ошибка поиска '%s'", lpszPtah);
        ShowThenLog(str);
        return false;
    }
    *name = '\0';
    std::memset(state_.ExeFolder, 0, sizeof(state_.ExeFolder));
    std::snprintf(state_.ExeFolder, sizeof(state_.ExeFolder), "%s", lpszPtah);
    return true;
}

bool RepairRun::OpenPort() {
    if (!window_.SelectedPortName(state_.PortName, sizeof(state_.PortName))) {
        ShowThenLog("ВЫБЕРИТЕ COM ПОРТ!!!");
        return false;
    }
    std::snprintf(str, sizeof(str), "Выбран порт '%s'\r\n", state_.PortName);
    Log(str);

    state_.m_hPort =
        options_.openPort != kInvalidPortHandle ? options_.openPort : OpenComPort(state_.PortName);
    std::snprintf(str, sizeof(str), "m_hPort = %d\r\n", static_cast<int>(state_.m_hPort));
    Log(str);
    if (state_.m_hPort == kInvalidPortHandle) {
        std::snprintf(str, sizeof(str), "Ошибка открытия '%s'", state_.PortName);
        ShowThenLog(str);
        return false;
    }
    std::snprintf(str, sizeof(str), "Открыли '%s'\r\n", state_.PortName);
    Log(str);

    if (!ConfigureComPort(state_.m_hPort)) {
        Log("Ошибка настройки таймаута порта\r\n");
        ClosePort(state_.m_hPort);
        state_.m_hPort = kInvalidPortHandle;
        return false;
    }
    Log("COM порт настроили\r\n");
    return true;
}

bool RepairRun::LoadImage() {
    const ImageLoadResult result = options_.imagePath != nullptr
                                       ? LoadRepairImageFile(state_, options_.imagePath, window_)
                                       : LoadRepairImage(state_, state_.ExeFolder, window_);
    if (result == ImageLoadResult::Loaded) {
        return true;
    }
    ClosePort(state_.m_hPort);
    state_.m_hPort = kInvalidPortHandle;
    if (result == ImageLoadResult::NotOpened) {
        Log("Закрыли порт\r\n");
    }
    return false;
}

// Every object is checked: a run without its lock or an event could never end.
bool RepairRun::CreateSyncObjects() {
    const RunPlatform& platform = options_.platform;
    if (!platform.initializeLock(state_.StateLock)) {
        return false;
    }
    EventHandle* events[] = {&state_.EvProgress,   &state_.EvSuccess,      &state_.EvFailure,
                             &state_.EvTranscript, &state_.EvPowerKeyDone, &state_.EvPowerKeyAsk};
    bool created = true;
    for (EventHandle* event : events) {
        *event = platform.createEvent();
        created = created && *event != nullptr;
    }
    return created;
}

void RepairRun::ResetProgress() {
    state_.StageTotal = 3;
    state_.ChunkTotal = 100;
    window_.SetBarRange(ProgressBar::Stage, state_.StageTotal);
    window_.SetBarRange(ProgressBar::Chunk, state_.ChunkTotal);
    state_.StageCount = 0;
    state_.ChunkCount = 0;
    window_.SetBarPosition(ProgressBar::Stage, state_.StageCount);
    window_.SetBarPosition(ProgressBar::Chunk, state_.ChunkCount);
}

int RepairRun::WaitLoop() {
    const EventHandle Handles[kHandleCount] = {state_.EvProgress, state_.EvSuccess,
                                               state_.EvFailure, state_.EvTranscript,
                                               state_.EvPowerKeyAsk};
    for (;;) {
        ResetEventSignal(state_.EvProgress);
        const uint32_t mult = options_.platform.waitForAny(Handles, kHandleCount);
        switch (mult) {
            case 0:
                ShowProgress();
                break;
            case 1:
                return EndWithOutcome("Прошика ПО ОК", false);
            case 2:
                return EndWithOutcome("Ошибка записи данных", true);
            case 3:
                CopyNewTranscript();
                break;
            case 4:
                AnswerPowerKey();
                break;
            case kWaitFailed:
                std::snprintf(str, sizeof(str), "WaitForMultipleObjects error = %d\r\n",
                              static_cast<int>(LastSyncError()));
                Log(str);
                StopWorker();
                ReleaseRunResources(state_, window_);
                CloseSyncObjects();
                return 0;
            default:
                StopWorker();
                Log(state_.Transcript);
                std::snprintf(str, sizeof(str), "Ошибочный результат mult = %d\r\n",
                              static_cast<int>(mult));
                Log(str);
                ReleaseRunResources(state_, window_);
                CloseSyncObjects();
                return 0;
        }
    }
}

void RepairRun::ShowProgress() {
    StateLockHold hold(state_.StateLock);
    // The chunk bar takes the whole 32-bit total: segments of 6,553,600 bytes and more
    // would show a wrong bar with a 16-bit range.
    window_.SetBarRange(ProgressBar::Stage, state_.StageTotal);
    window_.SetBarRange(ProgressBar::Chunk, state_.ChunkTotal);
    window_.SetBarPosition(ProgressBar::Stage, state_.StageCount);
    window_.SetBarPosition(ProgressBar::Chunk, state_.ChunkCount);
    ResetEventSignal(state_.EvProgress);
}

void RepairRun::CopyNewTranscript() {
    StateLockHold hold(state_.StateLock);
    const char* text = state_.Transcript + state_.TranscriptShown;
    Log(text);
    state_.TranscriptShown += static_cast<uint32_t>(std::strlen(text));
    ResetEventSignal(state_.EvTranscript);
}

// The bars are brought up to date first: the stage advance that comes with the question may
// have been dropped by the reset before the wait, and nothing moves them while it is open.
void RepairRun::AnswerPowerKey() {
    ShowProgress();
    window_.ShowKeyPrompt("Отпустите клавишу POWER и SA2");
    StateLockHold hold(state_.StateLock);
    SetEventSignal(state_.EvPowerKeyDone);
    ResetEventSignal(state_.EvPowerKeyAsk);
}

// The worker has set its final event inside the lock and touches nothing shared after
// leaving it: one pass through the lock is all the synchronisation with its end.
int RepairRun::EndWithOutcome(const char* outcome, bool failed) {
    if (failed && PortDeviceGone(state_.m_hPort)) {
        window_.PortDeviceWentAway();
    }
    Log(state_.Transcript);
    if (failed) {
        Log(state_.ErrorText);
    }
    // The pass through the lock also brings the bars up to date: a progress signal dropped
    // by the reset before a wait would otherwise leave them short of the last stage.
    ShowProgress();
    DetachWorkerThread(worker_);
    state_.AbandonRequested = false;  // a request ends with the worker it has ended
    SetOutcome(failed ? RunOutcome::Failed : RunOutcome::Succeeded);
    ReleaseRunResources(state_, window_);
    ResetEventSignal(failed ? state_.EvFailure : state_.EvSuccess);
    CloseSyncObjects();
    Show(outcome);
    return 0;
}

int RepairRun::EndWithoutWorker(const char* reason) {
    Log(reason);
    CloseSyncObjects();
    ReleaseRunResources(state_, window_);
    Show(reason);
    return -1;
}

// The wait loop gave up before the worker's final event: make the worker stop at its next
// step (it may be blocked on the key prompt) and outwait it, so that nothing it can still
// touch is released under it.
void RepairRun::StopWorker() {
    state_.AbandonRequested = true;
    SignalEvent(state_, state_.EvPowerKeyDone);
    JoinWorkerThread(worker_);
    state_.AbandonRequested = false;
    SetOutcome(RunOutcome::WaitAbandoned);
}

void RepairRun::CloseSyncObjects() {
    EventHandle* events[] = {&state_.EvProgress,   &state_.EvSuccess,      &state_.EvFailure,
                             &state_.EvTranscript, &state_.EvPowerKeyDone, &state_.EvPowerKeyAsk};
    for (EventHandle* event : events) {
        CloseEvent(*event);
        *event = nullptr;
    }
    if (state_.StateLock.IsInitialized()) {
        state_.StateLock.Delete();
    }
}

}  // namespace

RunPlatform DefaultRunPlatform() {
    return RunPlatform{InitializeStateLock, CreateAutoResetEvent, WaitForAnyEvent,
                       StartWorkerThread};
}

int RepairLoader(RunWindow& window, const RunOptions& options) {
    return RepairLoader(TheFlashState(), window, options);
}

int RepairLoader(FlashState& state, RunWindow& window, const RunOptions& options) {
    RepairRun run(state, window, options);
    return run.Execute();
}

void AbandonRun(FlashState& state) {
    state.AbandonRequested = true;
}

void ReleaseRunResources(FlashState& state, MessageSink& log) {
    ClosePort(state.m_hPort);
    state.m_hPort = kInvalidPortHandle;
    log.AppendLog("Закрыли порт\r\n");
    FreeSegments(state);
}

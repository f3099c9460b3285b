// A slot's round: open, settle, wait for a board, run, show the outcome; and the rendezvous
// of its key prompt with the operator at the station's keyboard.
#include "station/station_slot.h"

#include "flash/repair_run.h"
#include "station/board_arrival.h"

namespace {

constexpr char kSlotKeys[] = "123456789abcdefg";

}  // namespace

char SlotKey(int number) {
    return number >= 1 && number <= static_cast<int>(sizeof(kSlotKeys)) - 1 ? kSlotKeys[number - 1]
                                                                            : '\0';
}

int SlotOfKey(char key) {
    for (int i = 0; kSlotKeys[i] != '\0'; ++i) {
        if (kSlotKeys[i] == key) {
            return i + 1;
        }
    }
    return 0;
}

StationSlot::StationSlot(int number, PortSelector place, SlotHooks hooks, SlotTimes times)
    : number_(number), place_(std::move(place)), hooks_(std::move(hooks)), times_(times) {
    status_.number = number;
    status_.portName = place_.kind == PortSelector::Kind::Name ? place_.name : std::string();
}

StationSlot::~StationSlot() {
    Join();
}

void StationSlot::Start() {
    thread_ = std::thread([this] {
        Loop();
        ended_ = true;
        hooks_.changed(number_, SlotEvent::Redrawn);
    });
}

void StationSlot::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

SlotStatus StationSlot::Status() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return status_;
}

// A board that has just been repaired must never be started a second time: after a run the
// slot arms again only once the line has been quiet for a while, or once the adapter has
// been pulled out and plugged in again (a new board came with it).
void StationSlot::Loop() {
    bool settleFirst = false;
    const StopAsked stop = [this] { return !hooks_.arming() || Held(); };
    while (hooks_.arming()) {
        if (Held()) {
            // The port is left closed meanwhile: the operator swaps its cable or adapter, and
            // one seen gone came back with a new board.
            SetPhase(SlotPhase::Held, SlotEvent::Held);
            settleFirst = settleFirst && !PauseWhileHeld();
            continue;
        }
        if (!Resolve()) {
            SetPhase(SlotPhase::Absent, SlotEvent::Absent);
            settleFirst = false;
            PauseUnlessStopped(times_.absentRetry);
            continue;
        }
        const std::string name = Status().portName;
        const PortHandle port = OpenComPort(name.c_str());
        if (port == kInvalidPortHandle) {
            // Held by another program or slot, or an adapter on its way out: one that is seen
            // gone before the port opens again was plugged in again, with a new board.
            NoteHolder(name);
            SetPhase(SlotPhase::Busy, SlotEvent::Busy);
            const bool seenGone = PauseWatchingPresence(times_.busyRetry);  // always: no spin
            settleFirst = settleFirst && !seenGone;
            continue;
        }
        if (!ConfigureComPort(port)) {
            // A name whose device refuses the line's settings has no adapter behind it: Wine
            // opens the names of its COM map whether or not their devices are there.
            ClosePort(port);
            SetPhase(SlotPhase::Absent, SlotEvent::Absent);
            settleFirst = false;
            described_ = false;
            PauseUnlessStopped(times_.absentRetry);
            continue;
        }
        LineWatch watch = LineWatch::Seen;
        if (settleFirst) {
            SetPhase(SlotPhase::Settling);
            watch = AwaitQuietLine(port, times_.quietBeforeArming, stop);
        }
        if (watch == LineWatch::Seen) {
            SetPhase(SlotPhase::Waiting, SlotEvent::Waiting);
            watch = AwaitFirstPrompt(port, stop);
        }
        // A hold may come between the board's prompt and its run (another slot's «Проверено»
        // lets the watch hold this one): a held slot starts nothing.
        if (watch != LineWatch::Seen || Held() || !hooks_.takeRun()) {
            ClosePort(port);
            settleFirst = settleFirst && watch != LineWatch::DeviceGone;
            continue;
        }
        SetPhase(SlotPhase::Running, SlotEvent::Started);
        Finish(hooks_.run(*this, port, name));
        settleFirst = true;
        described_ = false;  // the adapter may have been swapped while the board ran
    }
    SetPhase(SlotPhase::Stopped);
}

// The identity last seen goes along: among identical adapters the one in the same socket is
// this slot's.
bool StationSlot::Resolve() {
    if (described_ && hooks_.present && StillPresent()) {
        return true;
    }
    std::string name;
    PortIdentity identity;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        name = status_.portName;
        identity = status_.identity;
    }
    described_ = hooks_.resolve(place_, name, identity);
    if (!described_) {
        return false;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    status_.portName = name;
    status_.identity = identity;
    return true;
}

bool StationSlot::StillPresent() {
    std::string name;
    PortIdentity identity;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        name = status_.portName;
        identity = status_.identity;
    }
    if (hooks_.present) {
        return hooks_.present(place_, name, identity);
    }
    return hooks_.resolve(place_, name, identity);
}

// Phases that the operator follows are announced once, when they are entered: the first one
// too, since a slot starts in none of them.
// Two places that lead to one port (a name and an adapter's identity, once the adapter
// moved) make two slots on it: the operator is told which slot holds it.
// A slot already busy is redrawn when the holder it shows changes.
void StationSlot::NoteHolder(const std::string& name) {
    const int holder = hooks_.holder ? hooks_.holder(number_, name) : 0;
    bool redraw = false;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        redraw = status_.phase == SlotPhase::Busy && status_.heldBySlot != holder;
        status_.heldBySlot = holder;
    }
    if (redraw) {
        hooks_.changed(number_, SlotEvent::Redrawn);
    }
}

void StationSlot::SetPhase(SlotPhase phase, SlotEvent event) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (status_.phase == phase) {
            return;
        }
        status_.phase = phase;
    }
    hooks_.changed(number_, event);
}

void StationSlot::Finish(const SlotOutcome& outcome) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        status_.hasOutcome = true;
        status_.lastOutcome = outcome;
        status_.runs += 1;
        status_.phase = SlotPhase::Settling;
    }
    hooks_.changed(number_, SlotEvent::Ended);
}

bool StationSlot::Held() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return status_.held;
}

bool StationSlot::PauseWhileHeld() {
    bool absent = false;
    while (hooks_.arming() && Held()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!absent && !StillPresent()) {
            absent = true;
            described_ = false;
        }
    }
    return absent;
}

void StationSlot::Hold(bool held) {
    std::lock_guard<std::mutex> hold(mutex_);
    status_.held = held;
}

void StationSlot::SetCaution(SlotCaution caution) {
    std::lock_guard<std::mutex> hold(mutex_);
    status_.caution = std::move(caution);
}

void StationSlot::PauseUnlessStopped(std::chrono::milliseconds pause) {
    const auto until = std::chrono::steady_clock::now() + pause;
    while (hooks_.arming() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Presence only, not the device's whole description: a port held by another program is
// watched like this for as long as it is held.
bool StationSlot::PauseWatchingPresence(std::chrono::milliseconds pause) {
    bool absent = false;
    const auto until = std::chrono::steady_clock::now() + pause;
    while (hooks_.arming() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!absent && !StillPresent()) {
            absent = true;
            described_ = false;
        }
    }
    return absent;
}

void StationSlot::AskOperator(const std::string& text, bool answerAtOnce) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (answerAtOnce || abandoning_) {
        return;
    }
    answer_ = false;
    status_.phase = SlotPhase::Asking;
    status_.keyPrompt = text;
    hold.unlock();
    hooks_.changed(number_, SlotEvent::Asking);
    hold.lock();
    answered_.wait(hold, [this] { return answer_ || abandoning_; });
    status_.phase = SlotPhase::Running;
    status_.keyPrompt.clear();
    hold.unlock();
    hooks_.changed(number_, SlotEvent::Redrawn);
}

bool StationSlot::AnswerKeyPrompt() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (status_.phase != SlotPhase::Asking || answer_) {
        return false;
    }
    answer_ = true;
    answered_.notify_all();
    return true;
}

bool StationSlot::Asking() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return status_.phase == SlotPhase::Asking && !answer_;
}

void StationSlot::RunStarting(FlashState& state, const ImageFacts& image) {
    std::lock_guard<std::mutex> hold(mutex_);
    runState_ = &state;
    abandoning_ = false;
    status_.runStarted = std::chrono::steady_clock::now();
    status_.image = image;
    status_.progress = RunProgress();
    status_.line.Start(status_.runStarted);
}

void StationSlot::RunEnded() {
    std::lock_guard<std::mutex> hold(mutex_);
    runState_ = nullptr;
}

void StationSlot::AbandonRun() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (runState_ == nullptr) {
        return;
    }
    abandoning_ = true;
    ::AbandonRun(*runState_);
    answered_.notify_all();
}

void StationSlot::RunProgressed(const RunProgress& progress) {
    std::lock_guard<std::mutex> hold(mutex_);
    status_.progress = progress;
    status_.line.Update(progress.time, progress.bytesSent);
}

bool StationSlot::RunAbandoned() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return abandoning_;
}

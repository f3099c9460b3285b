// One place of the station's bench: the port it watches (by name or by the identity of the
// adapter in it) and the boards repaired there one after another. The slot's own thread
// repeats: open the port, wait for the line to calm after the last board, wait for the next
// board's first prompt, run the repair, show the outcome. The station's main thread reads the
// slot's status, answers its key prompts and stops it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "flash/flash_state.h"
#include "observe/line_rate.h"
#include "observe/run_observer.h"
#include "serial/port_identity.h"
#include "serial/port_selector.h"
#include "serial/serial_port.h"

enum class SlotPhase {
    Starting,  // the slot has not looked at its port yet
    Absent,    // no device stands behind the port: the adapter is not plugged in
    Busy,      // another program, or another slot of the station, holds the port
    Settling,  // the line must be quiet before the next board: the last one may still talk
    Waiting,   // armed: waiting for a board's first prompt, without a time limit
    Running,   // a repair is in progress
    Asking,    // the operator is asked to release the board's keys
    Held,      // takes no board until released: its cable or adapter is in doubt
    Stopped,   // the station no longer arms the slot
};

// What happened on a slot, for the operator's display. Redrawn: nothing worth a line of its
// own, only the screen changed. Held: the slot entered SlotPhase::Held. Suspect, Cleared and
// FailsAlike are told from above the station, by the bench's watch of its slots: the slot's
// caution was set or cleared; FailsAlike (slot 0) the whole bench fails alike.
enum class SlotEvent {
    Redrawn,
    Added,
    Absent,
    Busy,
    Waiting,
    Started,
    Asking,
    Ended,
    Held,
    Suspect,
    Cleared,
    FailsAlike,
};

// What the bench's watch of its slots says of one, set from above the station, which only
// keeps it for the screens to copy with the slot's status. Texts UTF-8.
struct SlotCaution {
    bool suspect = false;  // its cable or adapter is in doubt
    std::string words;  // why, while suspect: «Проверьте кабель и адаптер: ...»
    // The slot's last board failed while the slot was suspect: to be tried on another slot.
    bool retryLast = false;
};

// How a board's run on the slot ended.
struct SlotOutcome {
    enum class Kind { Repaired, Failed, NotStarted, NotFinished };
    Kind kind = Kind::Failed;
    std::string reason;  // UTF-8; empty after a repair
    double seconds = 0;
};

// What the screen shows of a slot; a copy, taken under the slot's lock.
struct SlotStatus {
    int number = 0;
    std::string portName;   // the port's name (CanonicalPortName), as last resolved
    PortIdentity identity;  // as last seen
    SlotPhase phase = SlotPhase::Starting;
    // Busy: the station's slot that holds the port, 0 when another program holds it.
    int heldBySlot = 0;
    std::string keyPrompt;  // UTF-8, while Asking
    // The run in progress, as its observer reports it (see RunProgressed), and what the
    // line has carried of it.
    SteadyTime runStarted;
    ImageFacts image;
    RunProgress progress;
    LineRateMeter line;
    bool hasOutcome = false;
    SlotOutcome lastOutcome;
    int runs = 0;
    // Arms no board until released; a run in progress ends as it would have.
    bool held = false;
    SlotCaution caution;
};

class StationSlot;

// Where the slot's port is now: the station resolves a selector against the ports present.
// name and identity come in as last seen. False when no device stands behind the port.
using PortResolver =
    std::function<bool(const PortSelector& selector, std::string& name, PortIdentity& identity)>;

// Whether the port resolved as `name` (with `identity`) is still there, without describing
// its device again: asked every few milliseconds while another program holds the port.
using PortPresence = std::function<bool(const PortSelector& selector, const std::string& name,
                                        const PortIdentity& identity)>;

// Runs one board's repair on the open port, where the board's first prompt waits to be read;
// the run configures the port again and closes it at its end.
using BoardRun =
    std::function<SlotOutcome(StationSlot& slot, PortHandle port, const std::string& portName)>;

// What the slot asks of its station.
struct SlotHooks {
    PortResolver resolve;
    // Cheap; without it the slot resolves its port again instead.
    PortPresence present;
    BoardRun run;
    // False once the station arms no more boards (stopping, or enough boards taken).
    std::function<bool()> arming;
    // The number of another of the station's slots that holds the port `name` open, 0 when
    // none does: asked when the port does not open. Optional.
    std::function<int(int number, const std::string& name)> holder;
    // Takes one of the runs the station may still start; false when none is left.
    std::function<bool()> takeRun;
    // Something the operator should see changed (the screen redraws, a plain line is
    // printed).
    std::function<void(int number, SlotEvent event)> changed;
};

struct SlotTimes {
    std::chrono::milliseconds quietBeforeArming{2000};
    std::chrono::milliseconds absentRetry{250};
    std::chrono::milliseconds busyRetry{1000};
};

class StationSlot {
public:
    StationSlot(int number, PortSelector place, SlotHooks hooks, SlotTimes times = SlotTimes());
    ~StationSlot();  // joins the thread
    StationSlot(const StationSlot&) = delete;
    StationSlot& operator=(const StationSlot&) = delete;

    void Start();
    // Waits for the slot's thread to end (after the station has stopped arming).
    void Join();
    bool Ended() const { return ended_; }

    int Number() const { return number_; }
    const PortSelector& Place() const { return place_; }
    SlotStatus Status() const;

    // The run's window, from the slot's thread: asks the operator and waits for the answer
    // (or for the run to be abandoned).
    void AskOperator(const std::string& text, bool answerAtOnce);
    // From the main thread: answers the slot's key prompt; false when it is not asking.
    bool AnswerKeyPrompt();
    bool Asking() const;

    // The run in progress on this slot, from the run's start to its end: so that the station
    // can abandon it.
    void RunStarting(FlashState& state, const ImageFacts& image);
    void RunEnded();
    // From the main thread: gives up the run in progress, if any (its key prompt included).
    void AbandonRun();

    // The run's observer keeps the slot's view of the run current.
    void RunProgressed(const RunProgress& progress);
    // Whether the run in progress has been given up (AbandonRun).
    bool RunAbandoned() const;

    // From any thread: the slot arms no board while held (it stops waiting for one); the run
    // in progress, if any, ends as it would have.
    void Hold(bool held);
    void SetCaution(SlotCaution caution);

private:
    void Loop();
    // Describes the port's device only when it has not been seen there all along since it
    // was last described.
    bool Resolve();
    bool StillPresent();
    void NoteHolder(const std::string& name);
    void SetPhase(SlotPhase phase, SlotEvent event = SlotEvent::Redrawn);
    void Finish(const SlotOutcome& outcome);
    void PauseUnlessStopped(std::chrono::milliseconds pause);
    bool Held() const;
    // Until released, looking for the port's device meanwhile: true when it was seen gone.
    bool PauseWhileHeld();
    // The same, looking for the port's device meanwhile: true when it was seen gone.
    bool PauseWatchingPresence(std::chrono::milliseconds pause);

    const int number_;
    const PortSelector place_;
    const SlotHooks hooks_;
    const SlotTimes times_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    bool described_ = false;  // the slot's thread's own: the identity is as the port is now

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    SlotStatus status_;
    bool answer_ = false;
    bool abandoning_ = false;
    FlashState* runState_ = nullptr;
};

// The slot's key as the operator presses it: 1 to 9, then a to g; 0 when none.
char SlotKey(int number);
// The slot a key stands for; 0 when none.
int SlotOfKey(char key);

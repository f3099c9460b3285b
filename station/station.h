// The repair bench: up to 16 slots repairing boards at once in this process, each on a port
// of its own and with its own run state. Adapters plugged in or pulled out while it runs are
// followed; the operator's keys answer the slots' key prompts; a stop request ends arming,
// a second one abandons the runs in progress. The main thread drives it with Tick.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "serial/port_selector.h"
#include "station/station_slot.h"

constexpr int kMaxSlots = 16;

struct StationPlan {
    std::vector<PortSelector> places;   // the ports named on the command line, in order
    bool allAdapters = false;           // every USB serial adapter, those plugged in later too
    std::optional<PortSelector> match;  // only adapters with these ids (a Usb selector)
    int boards = 0;                     // the station ends after this many runs; 0: no limit
    SlotTimes times;
};

struct StationTotals {
    int repaired = 0;
    int failed = 0;       // the runs that ended any other way, those not finished included
    int notFinished = 0;  // abandoned at the operator's second stop request
    double hours = 0;     // since the station started
    int slotsEnded = 0;

    // An hour's rate drawn from a few seconds says nothing (two boards after 11 s are 654 an
    // hour): it tells once the bench has worked ten minutes or ended five boards, whichever
    // comes first.
    bool RateTells() const {
        return hours > 0 &&
               (hours >= kRateTellsAfterHours || repaired + failed >= kRateTellsAfterBoards);
    }
    static constexpr double kRateTellsAfterHours = 10.0 / 60;
    static constexpr int kRateTellsAfterBoards = 5;
};

// What the station reports to the operator's display, from any thread.
using StationChange = std::function<void(int slot, SlotEvent event)>;

class Station {
public:
    // run repairs one board; its outcome is counted in the totals.
    Station(StationPlan plan, BoardRun run, StationChange changed);
    ~Station();  // stops arming and waits for the slots

    // Looks at the ports present and starts the slots.
    void Start();
    // From one thread, a few times a second: follows adapters plugged in and pulled out.
    void Tick();
    // From any thread: the system told of a device plugged in or pulled out; the next Tick
    // looks at the ports present at once.
    void PortsChanged();

    // Keys of the operator: a slot's key answers its prompt; Enter answers the one slot that
    // is asking. True when a prompt was answered.
    bool PressKey(char key);

    void StopArming();
    void AbandonRuns();
    bool Arming() const;
    // Not arming and every slot's thread has ended.
    bool Ended() const;

    // From any thread: what the bench's watch of its slots decided of slot `number` (from 1);
    // a number without a slot is passed over.
    void HoldSlot(int number, bool held);
    void SetCaution(int number, SlotCaution caution);

    std::vector<SlotStatus> Statuses() const;
    StationTotals Totals() const;
    // A note for the operator that belongs to no slot (e.g. more adapters than slots).
    std::string Notice() const;

private:
    bool ResolvePlace(const PortSelector& place, std::string& name, PortIdentity& identity);
    bool PlacePresent(const PortSelector& place, const std::string& name, PortIdentity identity);
    int SlotHolding(int asking, const std::string& name);
    bool NeedsPresentPorts() const;
    void RefreshPresentPorts();
    void AddSlot(const PortSelector& place);
    void AddNewAdapters();
    bool TakeRun();
    StationSlot* SlotNumbered(int number) const;
    SlotOutcome RunAndCount(StationSlot& slot, PortHandle port, const std::string& name);

    const StationPlan plan_;
    const BoardRun run_;
    const StationChange changed_;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastScan_;

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<StationSlot>> slots_;
    std::vector<PortIdentity> present_;
    bool stopping_ = false;
    int runsTaken_ = 0;
    StationTotals totals_;
    std::string notice_;
};

// The bench's live watch of its slots (report/slot_watch.h) wired to a station, once for both
// front ends: a StationFront that stands before the front end's own. It sees each run's start
// and end through the observer it puts before the front end's, feeds the watch, and acts on
// what the watch answers: it holds and releases slots on the station, keeps each slot's
// caution there (SlotStatus::caution, copied by the screens with the slot's status), marks
// the end of a run on a suspect slot (RunEnd::slotSuspect) before the front end's record is
// made of it, and tells the front end by SlotChanged: Suspect, Cleared, and FailsAlike on
// slot 0 (the whole bench fails alike: see BenchNotice).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "report/slot_watch.h"
#include "station/station.h"
#include "station/station_front.h"

class WatchedFront : public StationFront {
public:
    // Each change the watch decided (TurnedSuspect, Cleared, Held, Released, BenchFailsAlike)
    // with its slot, port, adapter and evidence: for the front end's machine-readable events.
    // From any thread, outside the watch's lock, before the front end hears the same change.
    using ChangeTold = std::function<void(const SlotChange& change)>;

    // front: the front end's own, which hears every slot change and observes every run after
    // the watch; history: the bench's earlier records by port (ReadBenchHistory); hold:
    // suspect slots take no boards until acknowledged.
    WatchedFront(StationFront& front, std::map<std::string, RunTally> history, bool hold,
                 ChangeTold told = ChangeTold());

    // The station whose slots are watched, once it exists and before it starts.
    void Watch(Station& station);

    void SlotChanged(int slot, SlotEvent event) override { front_.SlotChanged(slot, event); }
    std::unique_ptr<RunObserver> ObserveRun(int slot) override;

    // The operator checked the slot's cable and adapter («Проверено»): its caution is cleared,
    // a hold released, and its history for the rule starts again now. From any thread.
    void Acknowledge(int slot);
    // The bench's hold changed in its settings while it runs.
    void SetHold(bool hold);
    // While the whole bench fails alike: «На всех слотах неудачи одинаково часто, 30 из 32:
    // выделяются образ или платы, а не слоты», UTF-8; empty otherwise.
    std::string BenchNotice() const;

private:
    class Run;

    // A run on `run.slot` ended; true when it ended on a suspect slot.
    bool RunEnded(const SlotRunEnded& run);
    bool Suspect(int slot) const;
    // Under the lock: the station brought up to date with the answer for the slots it names
    // and the slot whose run ended (runSlot, 0: none); what to tell is kept for after it.
    void Apply(const SlotWatchAnswer& answer, std::vector<SlotChange>& tell, int runSlot = 0);
    void Tell(const std::vector<SlotChange>& changes);

    StationFront& front_;
    const ChangeTold told_;
    mutable std::mutex mutex_;
    SlotWatch watch_;
    Station* station_ = nullptr;
    std::map<int, bool> retryLast_;  // per slot: its last board failed while it was suspect
    std::string notice_;
};

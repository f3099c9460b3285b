#include "watch/watched_front.h"

#include <set>

#include "observe/utf8_text.h"
#include "records/identity_json.h"
#include "records/prompt_counter.h"
#include "records/record_line.h"
#include "report/suspect_run.h"

// A run as the watch sees it, before the front end's observer, which it passes every report
// on to: the run's end only once the watch has judged it, marked when the slot is suspect.
class WatchedFront::Run : public RunObserver {
public:
    Run(WatchedFront& watch, int slot, std::unique_ptr<RunObserver> front)
        : watch_(watch), front_(std::move(front)) {
        ended_.slot = slot;
    }

    void RunStarted(const RunStart& start) override {
        ended_.port = NativeToUtf8(start.portName.c_str());
        ended_.adapter = AdapterLabel(start.portIdentity);
        ended_.started = start.time;
        suspectAtStart_ = watch_.Suspect(ended_.slot);
        prompts_ = PromptCounter();
        Pass([&](RunObserver& front) { front.RunStarted(start); });
    }
    void LogEntry(const std::string& line) override {
        prompts_.Line(line);
        Pass([&](RunObserver& front) { front.LogEntry(line); });
    }
    void ProgressChanged(const RunProgress& progress) override {
        Pass([&](RunObserver& front) { front.ProgressChanged(progress); });
    }
    void KeyPrompt(const std::string& text) override {
        Pass([&](RunObserver& front) { front.KeyPrompt(text); });
    }
    void Message(const std::string& text) override {
        Pass([&](RunObserver& front) { front.Message(text); });
    }
    void DeviceWentAway() override {
        Pass([](RunObserver& front) { front.DeviceWentAway(); });
    }
    // Where the run stopped as its record tells it: a run that ended before the exchange has
    // no stage.
    void RunEnded(const RunEnd& end) override {
        ended_.verdict = VerdictOf(RecordedOutcomeOf(end));
        ended_.stop.exchangeBegan = end.outcome != RunOutcome::EndedBeforeWorker;
        ended_.stop.promptsSeen = prompts_.Seen();
        RunEnd marked = end;
        // A board begun on a suspect slot stays in doubt when the slot is checked under it
        // (the cable swapped mid-run).
        marked.slotSuspect = watch_.RunEnded(ended_) || suspectAtStart_;
        Pass([&](RunObserver& front) { front.RunEnded(marked); });
    }

private:
    template <typename Call>
    void Pass(const Call& call) {
        if (front_) {
            call(*front_);
        }
    }

    WatchedFront& watch_;
    const std::unique_ptr<RunObserver> front_;
    SlotRunEnded ended_;
    bool suspectAtStart_ = false;
    PromptCounter prompts_;
};

WatchedFront::WatchedFront(StationFront& front, std::map<std::string, RunTally> history, bool hold,
                           ChangeTold told)
    : front_(front), told_(std::move(told)), watch_(std::move(history), hold) {}

void WatchedFront::Watch(Station& station) {
    std::lock_guard<std::mutex> lock(mutex_);
    station_ = &station;
}

std::unique_ptr<RunObserver> WatchedFront::ObserveRun(int slot) {
    return std::make_unique<Run>(*this, slot, front_.ObserveRun(slot));
}

bool WatchedFront::RunEnded(const SlotRunEnded& run) {
    std::vector<SlotChange> tell;
    bool suspect = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const SlotWatchAnswer answer = watch_.RunEnded(run);
        retryLast_[run.slot] = answer.retryElsewhere;
        Apply(answer, tell, run.slot);
        suspect = watch_.Suspect(run.slot);
    }
    Tell(tell);
    return suspect;
}

bool WatchedFront::Suspect(int slot) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return watch_.Suspect(slot);
}

void WatchedFront::Acknowledge(int slot) {
    std::vector<SlotChange> tell;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Apply(watch_.Acknowledged(slot, std::chrono::steady_clock::now()), tell);
    }
    Tell(tell);
}

void WatchedFront::SetHold(bool hold) {
    std::vector<SlotChange> tell;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Apply(watch_.SetHold(hold), tell);
    }
    Tell(tell);
}

std::string WatchedFront::BenchNotice() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return notice_;
}

// Each slot the answer named gets its caution and its hold from the watch as it now stands;
// a caution's last board to retry stays until the slot's next run ends.
void WatchedFront::Apply(const SlotWatchAnswer& answer, std::vector<SlotChange>& tell,
                         int runSlot) {
    std::set<int> slots;
    if (runSlot > 0) {
        slots.insert(runSlot);
    }
    for (const SlotChange& change : answer.changes) {
        if (change.kind == SlotChangeKind::BenchFailsAlike) {
            notice_ = change.evidence.words;
        } else {
            slots.insert(change.slot);
        }
        tell.push_back(change);
    }
    if (!watch_.FailsAlike()) {
        notice_.clear();
    }
    if (station_ == nullptr) {
        return;
    }
    for (const int slot : slots) {
        station_->SetCaution(
            slot, SlotCaution{watch_.Suspect(slot), watch_.SuspectWords(slot), retryLast_[slot]});
        station_->HoldSlot(slot, watch_.Held(slot));
    }
}

void WatchedFront::Tell(const std::vector<SlotChange>& changes) {
    for (const SlotChange& change : changes) {
        if (told_) {
            told_(change);
        }
        switch (change.kind) {
            case SlotChangeKind::TurnedSuspect:
                front_.SlotChanged(change.slot, SlotEvent::Suspect);
                break;
            case SlotChangeKind::Cleared:
                front_.SlotChanged(change.slot, SlotEvent::Cleared);
                break;
            case SlotChangeKind::Held:
            case SlotChangeKind::Released:
                front_.SlotChanged(change.slot, SlotEvent::Redrawn);
                break;
            case SlotChangeKind::BenchFailsAlike:
                front_.SlotChanged(0, SlotEvent::FailsAlike);
                break;
        }
    }
}

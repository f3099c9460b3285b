/*
 * Turns the station's per-slot callbacks into what the bench window reads. Each run gets a Run
 * observer that appends to the slot's record and copies its log lines into logs_. The observers
 * run on the station's threads while the window reads through LastLog and RecordError, so logs_
 * and recordError_ are touched only under mutex_ and are handed out as copies.
 */
#include "bench/bench_front.h"

#include "records/record_writer.h"

// A board's run as the bench observes it: recorded, and its log kept for the operator.
class BenchFront::Run : public RunObserver {
public:
    Run(BenchFront& front, int slot)
        : front_(front), slot_(slot), writer_(front.recordsFile_, slot) {}

    void RunStarted(const RunStart& start) override {
        writer_.RunStarted(start);
        std::lock_guard<std::mutex> hold(front_.mutex_);
        SlotLog& log = front_.logs_[slot_];
        log.lines.clear();
        ++log.version;
        ++log.run;
    }
    void LogEntry(const std::string& line) override {
        writer_.LogEntry(line);
        std::lock_guard<std::mutex> hold(front_.mutex_);
        SlotLog& log = front_.logs_[slot_];
        log.lines.push_back(line);
        ++log.version;
    }
    void ProgressChanged(const RunProgress& progress) override {
        writer_.ProgressChanged(progress);
    }
    void RunEnded(const RunEnd& end) override {
        writer_.RunEnded(end);
        if (!writer_.Error().empty()) {
            std::lock_guard<std::mutex> hold(front_.mutex_);
            front_.recordError_ = writer_.Error();
        }
    }

private:
    BenchFront& front_;
    const int slot_;
    RecordWriter writer_;
};

void BenchFront::SlotChanged(int, SlotEvent) {
    // exchange returns the old flag, so only the first change after NoticeTaken calls notify_; the
    // rest of a burst finds the flag already set.
    if (!noticePending_.exchange(true)) {
        notify_();
    }
}

std::unique_ptr<RunObserver> BenchFront::ObserveRun(int slot) {
    return std::make_unique<Run>(*this, slot);
}

BenchFront::SlotLog BenchFront::LastLog(int slot) const {
    std::lock_guard<std::mutex> hold(mutex_);
    const auto found = logs_.find(slot);
    return found == logs_.end() ? SlotLog() : found->second;
}

std::string BenchFront::RecordError() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return recordError_;
}

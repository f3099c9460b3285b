// The bench window's side of the station. Slot changes become one coalesced notice for the
// window (the station's threads never wait for it, and a burst of changes posts one notice);
// each board's run is recorded and its log kept, for the operator to open a row's last run.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "station/station_front.h"

class BenchFront : public StationFront {
public:
    // recordsFile: where each run's record is appended; notify: from any thread, tells the
    // window that something changed (posts it a message); called again only after
    // NoticeTaken.
    BenchFront(std::string recordsFile, std::function<void()> notify)
        : recordsFile_(std::move(recordsFile)), notify_(std::move(notify)) {}

    void SlotChanged(int slot, SlotEvent event) override;
    std::unique_ptr<RunObserver> ObserveRun(int slot) override;

    // From the window, before it reads the station's state for a notice.
    void NoticeTaken() { noticePending_ = false; }

    struct SlotLog {
        std::vector<std::string> lines;  // UTF-8, as the run logged them
        unsigned version = 0;            // changes with every line and every new run
        unsigned run = 0;                // the runs started on the slot
    };
    // The slot's last run's log, the run in progress included.
    SlotLog LastLog(int slot) const;

    // Why the last record that failed could not be written; empty while every one was.
    std::string RecordError() const;

private:
    class Run;

    const std::string recordsFile_;
    const std::function<void()> notify_;
    std::atomic<bool> noticePending_{false};
    mutable std::mutex mutex_;
    std::map<int, SlotLog> logs_;
    std::string recordError_;
};

/*
 * Plans and starts the station on a thread of its own and hands the result to the window's thread.
 * The thread sets station_ and error_ under mutex_ and then calls done_; Take joins the thread
 * before it reads them. starting_ lets StopArming reach a station between its making and its
 * hand-over, and stopArming_ catches a StopArming that came before the station existed.
 */
#include "bench/station_starter.h"

#include <utility>

StationStarter::StationStarter(StationRequest request, BoardRun run, StationChange changed,
                               std::function<void()> done, std::function<void()> prepare,
                               std::function<void(Station&)> made)
    : done_(std::move(done)) {
    // Started in the body, after every member it uses is built; the arguments are moved into the
    // thread.
    thread_ = std::thread([this, request = std::move(request), run = std::move(run),
                           changed = std::move(changed), prepare = std::move(prepare),
                           made = std::move(made)] {
        if (prepare) {
            prepare();
        }
        Start(request, run, changed, made);
    });
}

StationStarter::~StationStarter() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void StationStarter::Start(const StationRequest& request, const BoardRun& run,
                           const StationChange& changed,
                           const std::function<void(Station&)>& made) {
    StationPlan plan;
    std::string error;
    std::unique_ptr<Station> station;
    if (MakeStationPlan(request, plan, error)) {
        station = std::make_unique<Station>(plan, run, changed);
        if (made) {
            made(*station);
        }
        {
            std::lock_guard<std::mutex> hold(mutex_);
            starting_ = station.get();
            // Read under the same lock as starting_ is set: a StopArming before this is passed on
            // here, one after finds starting_.
            if (stopArming_) {
                station->StopArming();
            }
        }
        station->Start();
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        starting_ = nullptr;
        station_ = std::move(station);
        error_ = error;
    }
    // Outside the lock: done_ may lead straight to Take, which takes the lock.
    done_();
}

void StationStarter::StopArming() {
    std::lock_guard<std::mutex> hold(mutex_);
    stopArming_ = true;
    Station* station = starting_ != nullptr ? starting_ : station_.get();
    if (station != nullptr) {
        station->StopArming();
    }
}

std::unique_ptr<Station> StationStarter::Take(std::string& error) {
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> hold(mutex_);
    error = error_;
    return std::move(station_);
}

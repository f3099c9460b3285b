#include "bench/station_starter.h"

#include <utility>

StationStarter::StationStarter(StationRequest request, BoardRun run, StationChange changed,
                               std::function<void()> done, std::function<void()> prepare,
                               std::function<void(Station&)> made)
    : done_(std::move(done)) {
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
        station->Start();
    }
    {
        std::lock_guard<std::mutex> hold(mutex_);
        station_ = std::move(station);
        error_ = error;
    }
    done_();
}

std::unique_ptr<Station> StationStarter::Take(std::string& error) {
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> hold(mutex_);
    error = error_;
    return std::move(station_);
}

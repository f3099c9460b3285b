// A bench's station planned and started away from the window's thread. Planning describes
// every port present and starting looks at each slot's port: with sixteen ports under Wine
// that takes about a second, for which the window would not answer. The window asks for a
// station, goes on serving its messages, and takes the station when told it is there.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "station/station.h"
#include "station/station_plan.h"

class StationStarter {
public:
    // Plans the request and starts its station with `run` and `changed` on a thread of its
    // own; then calls done, from that thread. On that thread too, when given: prepare before
    // the plan (what else takes long before the first run, such as reading the bench's
    // records), made with the station before it starts.
    StationStarter(StationRequest request, BoardRun run, StationChange changed,
                   std::function<void()> done, std::function<void()> prepare = {},
                   std::function<void(Station&)> made = {});
    // Waits for the thread; a station that was not taken ends with the starter.
    ~StationStarter();
    StationStarter(const StationStarter&) = delete;
    StationStarter& operator=(const StationStarter&) = delete;

    // Once done: the started station, or null and why the plan failed (for the operator).
    std::unique_ptr<Station> Take(std::string& error);

    // From the window's thread, at any time: the station, started or not yet, arms no board
    // (Close or new settings while the station is being started). Its slots must not begin a
    // board in the time the window's message that it is there takes.
    void StopArming();

private:
    void Start(const StationRequest& request, const BoardRun& run, const StationChange& changed,
               const std::function<void(Station&)>& made);

    std::mutex mutex_;
    bool stopArming_ = false;
    Station* starting_ = nullptr;  // from its making until it is handed over
    std::unique_ptr<Station> station_;
    std::string error_;
    std::function<void()> done_;
    std::thread thread_;
};

// Calls a function at a steady pace on a thread of its own, from construction until
// destruction: a station's ports are looked at while its front end draws, and the status
// line moves on while a run waits on its worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class PeriodicTicker {
public:
    PeriodicTicker(std::chrono::milliseconds period, std::function<void()> tick);
    ~PeriodicTicker();
    PeriodicTicker(const PeriodicTicker&) = delete;
    PeriodicTicker& operator=(const PeriodicTicker&) = delete;

private:
    void Run();

    const std::chrono::milliseconds period_;
    const std::function<void()> tick_;
    std::mutex mutex_;
    std::condition_variable stopRequested_;
    bool stopping_ = false;
    std::thread thread_;
};

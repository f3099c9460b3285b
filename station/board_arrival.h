// How a station knows that a board has come to its port and that the one it repaired has
// gone: the board's first prompt on the line, and a line that has been quiet long enough.
#pragma once

#include <chrono>
#include <functional>

#include "serial/serial_port.h"

enum class LineWatch {
    Seen,        // what was awaited has happened
    DeviceGone,  // the port's adapter was pulled out
    Stopped,     // the station no longer wants it
};

// Asked between reads, about every 100 ms: true ends the watch with Stopped.
using StopAsked = std::function<bool()>;

// Reads until the board's first prompt '5' comes, without a time limit, and puts it back in
// front of the port's input so that the run's own first wait finds it. Other bytes before it
// are dropped, as the run's first wait drops them.
LineWatch AwaitFirstPrompt(PortHandle port, const StopAsked& stop);

// Reads, dropping what comes, until nothing has come for `quiet`.
LineWatch AwaitQuietLine(PortHandle port, std::chrono::milliseconds quiet, const StopAsked& stop);

// What boardsim tells on standard error: one line per event, stamped with the seconds since
// it started.
#pragma once

#include <string>

#include "tools/boardsim/deadline.h"

class BoardReport {
public:
    BoardReport() : start_(SteadyClock::now()) {}

    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Put in front of every following line, e.g. "board 3: ".
    void SetPrefix(const std::string& prefix) { prefix_ = prefix; }
    double SecondsSinceStart() const;

private:
    SteadyClock::time_point start_;
    std::string prefix_;
};

// What boardsim tells on standard error: one line per event, stamped with the seconds since
// it started.
#pragma once

#include <string>

#include "tools/boardsim/deadline.h"

class BoardReport {
public:
    BoardReport() : start_(SteadyClock::now()) {}

    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    double SecondsSinceStart() const;

private:
    SteadyClock::time_point start_;
};

// What a person reads on a row changes no faster than it can be read: while a run goes on,
// its rate and the time left change at most once a second, and its bar only when the filled
// part moves by a whole pixel. Every other change is shown at once. The window changes a
// control only when what the pace lets through differs from what it shows, so that a bench of
// sixteen boards costs a few repaints a second instead of hundreds.
#pragma once

#include "bench/row_view.h"

class RowPace {
public:
    // made: the row as it is now; barPixels: the width of the bar's filled part when full.
    // Returns the row to show, and keeps it as shown.
    RowView Next(RowView made, SteadyTime now, int barPixels);

private:
    RowView shown_;
    SteadyTime timingShownAt_;
    bool shownOnce_ = false;
};

// The filled part of a bar of `pixels`, whole pixels only.
int BarPixels(int permille, int pixels);

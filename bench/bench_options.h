// The bench window's command line, so that a shortcut (and the tests) start a bench without
// clicks. Options start with '/' or '-' and are read without regard to letter case:
//   /ports COM3,COM4  /all  /match usb:VID:PID  /records FILE  /image FILE  /boards N  /yes
//   /hold  /?
#pragma once

#include <string>
#include <vector>

#include "station/station_plan.h"

struct BenchOptions {
    bool help = false;
    // The slots come from the command line (/ports or /all); otherwise from what the bench
    // kept from its last use.
    bool slotsGiven = false;
    StationRequest request;
    std::string recordsFile;  // empty: as kept, else the user's default records file
    std::string imagePath;    // empty: as kept, else image_repair.bin beside the program
    bool answerAtOnce = false;
    // A slot whose cable or adapter is in doubt takes no boards until checked; without it, as
    // the settings keep it.
    bool hold = false;
};

// arguments: UTF-8, without the program's own name. False with a reason in Russian when
// they are not understood.
bool ParseBenchOptions(const std::vector<std::string>& arguments, BenchOptions& options,
                       std::string& error);

// The ports of "COM3,COM4": the texts between the commas, empty ones left out.
std::vector<std::string> SplitPortList(const std::string& text);

// What /? shows, UTF-8.
extern const char kBenchUsage[];

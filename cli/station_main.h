// repairveld --station: the bench planned from the command line, then run until it ends:
// the slots, the operator's keys and stop requests, the screen, the records and the exit
// status.
#pragma once

#include <string>

#include "cli/command_line.h"
#include "station/station.h"

// False with a message for the operator when the ports or the match are not understood, or
// when an adapter's identity stands for more than one port present.
bool PlanStation(const CommandLine& line, StationPlan& plan, std::string& error);

// 0 when every run repaired its board (and every record was written), 1 otherwise.
int RunStation(const CommandLine& line, const StationPlan& plan, const std::string& folder);

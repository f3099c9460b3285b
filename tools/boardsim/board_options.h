// boardsim's command line: the options, their defaults and the --help text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/boardsim/fault_plan.h"

struct BoardOptions {
    std::string link_path;
    bool paced = false;
    int start_delay_ms = 100;
    int timeout_s = 120;  // 0: no limit, here and below
    int key_timeout_s = 0;
    int open_timeout_s = 0;
    std::string save_dir;
    bool check_sizes = false;
    std::array<uint32_t, 3> expected_sizes = {0, 0, 0};
    FaultPlan faults;

    // Several boards one after the other, as on a repair bench: 0 plays boards until killed.
    int boards = 1;
    // Between two boards the line is silent this long (the technician swaps boards).
    int swap_time_ms = 3000;
    // Each next board comes on a new pseudo-terminal, as an adapter pulled out and plugged
    // in again; the link follows it.
    bool replug = false;
    // The fault plan applies to every K-th board only (0: to every board).
    int fault_every = 0;
};

enum class ParseOutcome { kRun, kHelp, kBadUsage };

// On kBadUsage `error` says why; it is empty when the option reader has already said so.
ParseOutcome ParseBoardOptions(int argc, char** argv, BoardOptions& options, std::string& error);

const char* BoardUsageText();

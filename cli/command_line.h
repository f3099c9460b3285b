// The options of repairveld.
#pragma once

#include <string>
#include <vector>

#include "report/records_csv.h"

// The program's name in its records.
constexpr char kProgramName[] = "repairveld";

struct CommandLine {
    enum class Action { Repair, Station, List, Report, Help, Version };
    Action action = Action::Repair;
    std::vector<const char*> ports;  // every --port, in order
    const char* port = nullptr;      // a single repair's port: the one --port
    const char* image = nullptr;
    bool yes = false;
    const char* record = nullptr;  // the records file, when a record is asked for
    bool json = false;
    // Station only.
    bool allAdapters = false;     // --all
    const char* match = nullptr;  // --match usb:VID:PID
    int boards = 0;               // --boards N; 0: no limit
    bool hold = false;            // --hold: a suspect slot takes no boards until checked
    // Report only.
    std::vector<const char*> files;            // the records files
    const char* since = nullptr;               // --since YYYY-MM-DD
    const char* until = nullptr;               // --until YYYY-MM-DD
    const char* csv = nullptr;                 // --csv FILE
    const char* html = nullptr;                // --html FILE
    char csvSeparator = kDefaultCsvSeparator;  // --csv-separator SEP
};

// False with a reason when the arguments are not understood.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);

extern const char kUsageText[];

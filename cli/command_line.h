// The options of repairveld.
#pragma once

#include <string>
#include <vector>

// The program's name in its records.
constexpr char kProgramName[] = "repairveld";

struct CommandLine {
    enum class Action { Repair, Station, List, Help, Version };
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
};

// False with a reason when the arguments are not understood.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);

extern const char kUsageText[];

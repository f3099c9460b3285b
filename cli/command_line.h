// The options of repairveld.
#pragma once

#include <string>

struct CommandLine {
    enum class Action { Repair, List, Help, Version };
    Action action = Action::Repair;
    const char* port = nullptr;
    const char* image = nullptr;
    bool yes = false;
    const char* record = nullptr;  // the records file, when a record is asked for
    bool json = false;
};

// False with a reason when the arguments are not understood.
bool ParseCommandLine(int argc, char** argv, CommandLine& line, std::string& error);

extern const char kUsageText[];

// repairveld: the repair of a board's boot loader from the command line, with the same run,
// texts and log as the window.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/console_text.h"
#include "cli/console_window.h"
#include "cli/port_choice.h"
#include "cli/port_listing.h"
#include "flash/module_path.h"
#include "flash/repair_run.h"
#include "repairveld_version.h"

namespace {

constexpr int kExitRepaired = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

// The folder of this program, with its trailing separator.
std::string OwnFolder() {
    char path[kPathTextSize] = {};
    GetOwnModulePath(path, sizeof(path));
    std::string folder = path;
    const size_t separator = folder.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
}

int UsageError(const std::string& error) {
    std::fprintf(stderr, "repairveld: %s\nTry 'repairveld --help' for more information.\n",
                 error.c_str());
    return kExitUsage;
}

int Repair(const CommandLine& line) {
    ProgressDisplay progress(stderr, IsTerminal(stderr));
    ConsoleLog log(progress);
    ConsoleWindow window(log, progress, line.port, line.yes);
    log.HoldUntilCleared();

    const std::string folder = OwnFolder();
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    RunOptions options;
    options.exeFolder = folder.c_str();
    options.imagePath = line.image;
    options.outcome = &outcome;
    RepairLoader(window, options);
    progress.Finish();
    return outcome == RunOutcome::Succeeded ? kExitRepaired : kExitRunFailed;
}

}  // namespace

int main(int argc, char** argv) {
    PrepareConsole();
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        return UsageError(error);
    }
    switch (line.action) {
        case CommandLine::Action::Help:
            std::fputs(kUsageText, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::puts("repairveld " REPAIRVELD_VERSION_TEXT);
            return 0;
        case CommandLine::Action::List:
            PrintPortList(line.json);
            return 0;
        case CommandLine::Action::Repair:
            break;
    }
    std::string portName;
    if (line.port != nullptr) {
        if (!ChoosePort(line.port, portName, error)) {
            return UsageError(error);
        }
        line.port = portName.c_str();
    }
    return Repair(line);
}

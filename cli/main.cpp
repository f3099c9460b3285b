// repairveld: the repair of a board's boot loader from the command line, with the same run,
// texts and log as the window.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/command_line.h"
#include "cli/json_events.h"
#include "cli/port_choice.h"
#include "cli/port_listing.h"
#include "cli/report_main.h"
#include "cli/station_main.h"
#include "console/console_printer.h"
#include "console/console_text.h"
#include "console/enter_prompt.h"
#include "console/progress_display.h"
#include "flash/module_path.h"
#include "flash/repair_image.h"
#include "flash/repair_run.h"
#include "observe/reporting_window.h"
#include "records/json_text.h"
#include "records/record_file.h"
#include "records/run_record.h"
#include "records/run_start.h"
#include "report/printable_text.h"
#include "repairveld_version.h"
#include "station/periodic_ticker.h"

namespace {

// Exit statuses: 0 when the repair succeeded, 1 when the run failed or its record could not be
// appended, 2 when the command line is not understood.
constexpr int kExitRepaired = 0;
constexpr int kExitRunFailed = 1;
constexpr int kExitUsage = 2;

// How often the progress display is ticked while the run works.
constexpr std::chrono::milliseconds kDisplayTick(200);

// The folder of this program, with its trailing separator.
std::string OwnFolder() {
    char path[kPathTextSize] = {};
    GetOwnModulePath(path, sizeof(path));
    std::string folder = path;
    const size_t separator = folder.find_last_of("/\\");
    // A path without any separator gives an empty folder, so the default image is then named
    // without a folder.
    return separator == std::string::npos ? std::string() : folder.substr(0, separator + 1);
}

// The error names what was given, which may hold anything.
int UsageError(const std::string& error) {
    std::fprintf(stderr, "repairveld: %s\nTry 'repairveld --help' for more information.\n",
                 PrintableLines(error).c_str());
    return kExitUsage;
}

ConsoleOutput::Streams ConsoleStreams() {
    ConsoleOutput::Streams streams;
    streams.statusOnTerminal = IsTerminal(stderr);
    // Standard output counts as a terminal only when standard error is one too.
    streams.outOnTerminal = streams.statusOnTerminal && IsTerminal(stdout);
    if (streams.statusOnTerminal) {
        streams.controls = QueryTerminal(stderr);
    }
    return streams;
}

int Repair(const CommandLine& line) {
    ConsoleOutput output(ConsoleStreams());
    // With --yes the key prompt is answered without waiting; otherwise it waits for Enter.
    ReportingWindow window(line.port, line.yes ? KeyPromptAnswer() : AnswerWithEnter(output));
    RunRecorder recorder;
    JsonEventStream events(output, recorder);
    ConsolePrinter printer(output, !line.json);
    ProgressDisplay display(output);
    // The recorder is added first: the JSON end event reads the record, which must be complete by
    // then.
    window.AddObserver(recorder);
    if (line.json) {
        window.AddObserver(events);
    }
    window.AddObserver(printer);
    if (output.StatusShown()) {
        window.AddObserver(display);
    }

    const std::string folder = OwnFolder();
    window.Start(
        StartOfRun(kProgramName, line.port != nullptr ? line.port : "",
                   line.image != nullptr ? std::string(line.image) : folder + kImageFileName));
    // Stays EndedBeforeWorker unless the run sets it, and anything but Succeeded exits with 1.
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    RunOptions options;
    options.exeFolder = folder.c_str();
    options.imagePath = line.image;
    options.outcome = &outcome;
    const std::unique_ptr<FlashState> state(new FlashState);
    {
        // The ticker lives only in this block, so it is destroyed once the run has ended and
        // before the record is written.
        std::unique_ptr<PeriodicTicker> ticker;
        if (output.StatusShown()) {
            ticker.reset(new PeriodicTicker(
                kDisplayTick, [&display] { display.Tick(std::chrono::steady_clock::now()); }));
        }
        RepairLoader(*state, window, options);
        window.End(outcome, state->ErrorText);
    }

    int status = outcome == RunOutcome::Succeeded ? kExitRepaired : kExitRunFailed;
    std::string error;
    // A record that cannot be appended turns even a successful repair into status 1, with the
    // reason written as an error.
    if (line.record != nullptr &&
        !AppendRecordLine(line.record, JsonText(recorder.Record()), error)) {
        output.WriteErr("repairveld: " + error);
        status = kExitRunFailed;
    }
    return status;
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
        // Help, version and the port list exit with 0 without starting a run.
        case CommandLine::Action::Help:
            std::fputs(kUsageText, stdout);
            return 0;
        case CommandLine::Action::Version:
            std::puts("repairveld " REPAIRVELD_VERSION_TEXT);
            return 0;
        case CommandLine::Action::List:
            PrintPortList(line.json);
            return 0;
        case CommandLine::Action::Report:
            return RunReport(line);
        case CommandLine::Action::Station: {
            StationPlan plan;
            // A station that cannot be planned from the options is reported as a usage error.
            if (!PlanStation(line, plan, error)) {
                return UsageError(error);
            }
            return RunStation(line, plan, OwnFolder());
        }
        case CommandLine::Action::Repair:
            break;
    }
    // Declared here because line.port is pointed at it and must stay valid through Repair;
    // ChoosePort turns a selector into the name of the one present port it matches.
    std::string portName;
    if (line.port != nullptr) {
        if (!ChoosePort(line.port, portName, error)) {
            return UsageError(error);
        }
        line.port = portName.c_str();
    }
    return Repair(line);
}

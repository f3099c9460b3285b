// boardsim: the terminal board's boot monitor, simulated on a pseudo-terminal for the
// repair tool's end-to-end tests and demonstrations. See BoardUsageText() for its use.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tools/boardsim/board_exit.h"
#include "tools/boardsim/board_options.h"
#include "tools/boardsim/board_pty.h"
#include "tools/boardsim/board_report.h"
#include "tools/boardsim/board_session.h"
#include "tools/boardsim/host_line.h"
#include "tools/boardsim/segment_files.h"

namespace {

const char* ExitWords(BoardExit exit) {
    switch (exit) {
        case kExitCompleted:
            return "the host completed the exchange";
        case kExitProtocolBroken:
            return "the host broke the protocol";
        case kExitBadUsage:
            return "bad usage";
        case kExitFaultObserved:
            return "stopped at the injected fault as expected";
        case kExitTimeoutOrHangup:
            return "time-out or hang-up";
        case kExitLocalFailure:
            return "local failure";
    }
    return "";
}

std::string SizeText(const BoardSession& session) {
    std::string text;
    for (int segment = 1; segment <= kSegmentCount; ++segment) {
        const std::optional<uint32_t>& size = session.AnnouncedSize(segment);
        text += segment > 1 ? ", " : "";
        text += size ? std::to_string(*size) : "-";
    }
    return text;
}

void ReportSummary(BoardReport& report, const BoardSession& session, const HostLine& line,
                   BoardExit exit) {
    report.Line(
        "summary: %s; %d of %d prompts sent; segment sizes %s; %llu bytes sent, "
        "%llu received; exit %d",
        ExitWords(exit), session.PromptsSent(), kPromptCount, SizeText(session).c_str(),
        static_cast<unsigned long long>(line.BytesSent()),
        static_cast<unsigned long long>(line.BytesReceived()), static_cast<int>(exit));
}

// A port scan opens the port and closes it again at once; the exchange waits for a host
// that keeps it open. Empty once one does, else the exit status.
std::optional<BoardExit> AwaitHost(BoardPty& pty, const BoardOptions& options,
                                   BoardReport& report) {
    Deadline deadline = DeadlineAfterSeconds(options.open_timeout_s);
    for (;;) {
        switch (pty.WaitForHostOpen(deadline, options.start_delay_ms)) {
            case PtyStatus::kOk:
                report.Line("the host opened the port");
                return std::nullopt;
            case PtyStatus::kHangup:
                report.Line("the host opened the port and closed it again; waiting");
                break;
            case PtyStatus::kTimeout:
            case PtyStatus::kFailure:
                report.Line("the host did not open the port within %d s", options.open_timeout_s);
                return kExitTimeoutOrHangup;
        }
    }
}

// A new pseudo-terminal with the link on it, announced on standard output. Null when it could
// not be made; the reason is reported.
std::unique_ptr<BoardPty> PlugIn(const BoardOptions& options, BoardReport& report) {
    auto pty = std::make_unique<BoardPty>();
    std::string error;
    if (!pty->Open(error) ||
        (!options.link_path.empty() && !pty->MakeLink(options.link_path, error))) {
        report.Line("%s", error.c_str());
        return nullptr;
    }
    std::printf("PTY %s\n", pty->SlavePath().c_str());
    std::fflush(stdout);
    report.Line("waiting for the host to open %s%s%s", pty->SlavePath().c_str(),
                options.link_path.empty() ? "" : " or ", options.link_path.c_str());
    return pty;
}

// What board `number` of a bench does: the fault plan only where it applies, its segments in
// a folder of its own.
BoardOptions OptionsOfBoard(const BoardOptions& options, int number) {
    BoardOptions board = options;
    if (options.fault_every > 0 && number % options.fault_every != 0) {
        board.faults = FaultPlan();
    }
    if (options.boards != 1 && !options.save_dir.empty()) {
        board.save_dir = options.save_dir + "/board" + std::to_string(number);
    }
    return board;
}

BoardExit PlayBoard(BoardPty& pty, const BoardOptions& options, BoardReport& report) {
    std::string error;
    if (!options.save_dir.empty() && !PrepareSaveDir(options.save_dir, error)) {
        report.Line("%s", error.c_str());
        return kExitLocalFailure;
    }
    HostLine line(pty, options.paced);
    BoardSession session(line, options, report);
    std::optional<BoardExit> not_opened = AwaitHost(pty, options, report);
    BoardExit exit = not_opened ? *not_opened : session.Run();
    ReportSummary(report, session, line, exit);
    return exit;
}

bool EndedAsPlanned(BoardExit exit) {
    return exit == kExitCompleted || exit == kExitFaultObserved;
}

// The boards one after the other. A single board's exit status is its own; a bench's is 0
// when every board ended as planned, else that of the first one that did not.
int RunBoards(const BoardOptions& options) {
    BoardReport report;
    std::string error;
    if (!options.save_dir.empty() && !PrepareSaveDir(options.save_dir, error)) {
        report.Line("%s", error.c_str());
        return kExitLocalFailure;
    }
    std::unique_ptr<BoardPty> pty = PlugIn(options, report);
    if (!pty) {
        return kExitLocalFailure;
    }
    if (options.boards == 1) {
        return PlayBoard(*pty, options, report);
    }
    std::optional<BoardExit> first_unplanned;
    for (int number = 1; options.boards == 0 || number <= options.boards; ++number) {
        if (number > 1) {
            if (options.replug || pty->HungUp()) {
                pty.reset();  // pulled out: the slave and the link go
                std::this_thread::sleep_for(std::chrono::milliseconds(options.swap_time_ms));
                pty = PlugIn(options, report);
                if (!pty) {
                    return kExitLocalFailure;
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(options.swap_time_ms));
            }
        }
        report.SetPrefix("board " + std::to_string(number) + ": ");
        const BoardExit exit = PlayBoard(*pty, OptionsOfBoard(options, number), report);
        if (exit == kExitLocalFailure) {
            return exit;
        }
        if (!EndedAsPlanned(exit) && !first_unplanned) {
            first_unplanned = exit;
        }
    }
    return first_unplanned ? *first_unplanned : kExitCompleted;
}

}  // namespace

int main(int argc, char** argv) {
    BoardOptions options;
    std::string error;
    switch (ParseBoardOptions(argc, argv, options, error)) {
        case ParseOutcome::kHelp:
            std::fputs(BoardUsageText(), stdout);
            return kExitCompleted;
        case ParseOutcome::kBadUsage:
            if (!error.empty()) {
                std::fprintf(stderr, "boardsim: %s\n", error.c_str());
            }
            std::fputs("Try 'boardsim --help' for more information.\n", stderr);
            return kExitBadUsage;
        case ParseOutcome::kRun:
            break;
    }
    return RunBoards(options);
}

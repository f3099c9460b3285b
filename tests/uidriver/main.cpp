// uidriver: plays the operator of RepairVELDLoader.exe and checks what the program shows.
//   uidriver --app PATH --board-port NAME --silent-port NAME --silent-at N --sizes S1,S2,S3
//            [--snapshot-dir DIR]
//   uidriver --app PATH --board-port NAME --sizes S1,S2,S3 --timed-repair SECONDS
//   uidriver --app PATH --board-port NAME --long-day N [--failing-every K]
//   uidriver --app PATH --start-and-close
//   uidriver --app BENCH --bench PORTS --records FILE [--snapshot-dir DIR]
//   uidriver --app BENCH --bench PORTS --records FILE --long-day N [--failing-every K]
//   uidriver --app BENCH --bench PORTS --records FILE --start-and-close
//   uidriver --app BENCH --bench PORTS --records FILE --boards N --exit-code C
//   uidriver --app BENCH --bench PORTS --records FILE --boards 1 --exit-code C --escape-at-end
//   uidriver --app BENCH --bench PORTS --records FILE --boards 1 --give-up-twice
//   uidriver --app BENCH --bench PORTS --records FILE --never-started
//   uidriver --app BENCH --bench PORTS --records FILE --settings-during-run [--snapshot-dir DIR]
//   uidriver --app BENCH --bench PORTS --records FILE --watch [--hold] [--snapshot-dir DIR]
// The second form only times one repair on the board's port, for measurements, and gives up
// after SECONDS. The third plays N repairs in one session against a port on which the boards
// come one after the other, every K-th failing after the key prompt, and checks that the
// program's handles and GDI and USER objects stay flat. The fourth only opens the window and
// closes it with Escape. The fifth plays the bench window, RepairVELDBench.exe, on four
// ports (two complete boards, a silent one, one with a wrong byte, the fourth first seen as
// a quiet adapter the runner pulls out and plugs in again when asked through the snapshot
// folder); the sixth a long day in it on one port; the seventh only opens it on the ports and
// closes it with Escape; the eighth starts it with /boards N /yes and waits for it to end by
// itself with exit code C; the ninth does so with Escape waiting in the window's queue as
// its last run ends; the tenth gives its run up from the close question and closes it again
// at once, expecting no second question and exit code 1; the eleventh starts it without slots (and
// without kept settings), cancels the settings that open and expects exit code 2; the eleventh
// chooses settings with all sixteen ports while the board on the first asks (two boards: the first
// repaired, the second failing after its key prompt) and expects the window to answer throughout
// and the new settings to take over after the run; the last starts it with /yes (and /hold) on
// four ports whose fourth board always fails at an early prompt, and expects that row, and
// no other, to turn to doubt its cable and adapter, «Проверено» to clear it, and with /hold
// the row to take no board until then. Exit status 0 when every check passed, 1 when
// one failed, 2 on bad usage.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/uidriver/bench_session.h"
#include "tests/uidriver/long_day.h"
#include "tests/uidriver/scenarios.h"

namespace {

bool ParseSizes(const std::wstring& text, ImageSizes* sizes) {
    int32_t values[3] = {};
    wchar_t tail = 0;
    if (std::swscanf(text.c_str(), L"%d,%d,%d%lc", &values[0], &values[1], &values[2], &tail) !=
        3) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        if (values[k] < 0) {
            return false;
        }
        sizes->segment[k] = values[k];
    }
    return true;
}

// A whole positive number below a sane limit, or 0.
long ParseCount(const std::wstring& text) {
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == L'\0' && value > 0 && value <= 100000 ? value : 0;
}

bool ParseOptions(int argc, wchar_t** argv, DriverOptions* options) {
    bool have_sizes = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::wstring name = argv[i];
        if (name == L"--start-and-close") {
            options->mode = DriverMode::kStartAndClose;
            continue;
        }
        if (name == L"--escape-at-end") {
            options->mode = DriverMode::kBenchEscapeAtEnd;
            continue;
        }
        if (name == L"--give-up-twice") {
            options->mode = DriverMode::kBenchGiveUpTwice;
            continue;
        }
        if (name == L"--never-started") {
            options->mode = DriverMode::kBenchNeverStarted;
            continue;
        }
        if (name == L"--watch") {
            options->mode = DriverMode::kBenchWatch;
            continue;
        }
        if (name == L"--hold") {
            options->bench_hold = true;
            continue;
        }
        if (name == L"--settings-during-run") {
            options->mode = DriverMode::kBenchSettings;
            continue;
        }
        if (i + 1 >= argc) {
            return false;
        }
        const std::wstring value = argv[++i];
        if (name == L"--app") {
            options->app_path = value;
        } else if (name == L"--board-port") {
            options->board_port = value;
        } else if (name == L"--silent-port") {
            options->silent_port = value;
        } else if (name == L"--silent-at") {
            options->silent_prompt = std::wcstol(value.c_str(), nullptr, 10);
        } else if (name == L"--sizes") {
            have_sizes = ParseSizes(value, &options->sizes);
        } else if (name == L"--snapshot-dir") {
            options->snapshot_dir = value;
        } else if (name == L"--timed-repair") {
            options->mode = DriverMode::kTimedRepair;
            options->timed_repair_limit_ms = std::wcstoul(value.c_str(), nullptr, 10) * 1000;
        } else if (name == L"--long-day") {
            options->mode = DriverMode::kLongDay;
            options->long_day_repairs = static_cast<int>(ParseCount(value));
        } else if (name == L"--bench") {
            options->bench_ports = value;
        } else if (name == L"--records") {
            options->bench_records = value;
        } else if (name == L"--boards") {
            options->bench_boards = value;
        } else if (name == L"--exit-code") {
            options->bench_exit_code = std::wcstoul(value.c_str(), nullptr, 10);
        } else if (name == L"--failing-every") {
            options->failing_every = static_cast<int>(ParseCount(value));
        } else {
            return false;
        }
    }
    if (options->app_path.empty()) {
        return false;
    }
    const bool bench_play = options->mode == DriverMode::kBenchEscapeAtEnd ||
                            options->mode == DriverMode::kBenchGiveUpTwice ||
                            options->mode == DriverMode::kBenchNeverStarted ||
                            options->mode == DriverMode::kBenchSettings ||
                            options->mode == DriverMode::kBenchWatch;
    if (!options->bench_ports.empty() && !bench_play) {
        options->mode = options->mode == DriverMode::kLongDay ? DriverMode::kBenchLongDay
                        : options->mode == DriverMode::kStartAndClose
                            ? DriverMode::kBenchStartAndClose
                        : !options->bench_boards.empty() ? DriverMode::kBenchBoards
                                                         : DriverMode::kBench;
    }
    switch (options->mode) {
        case DriverMode::kScenarios:
            return have_sizes && !options->board_port.empty() && !options->silent_port.empty() &&
                   options->silent_prompt >= 1 && options->silent_prompt <= kPromptCount;
        case DriverMode::kTimedRepair:
            return have_sizes && !options->board_port.empty();
        case DriverMode::kLongDay:
            return !options->board_port.empty() && options->long_day_repairs > 0;
        case DriverMode::kStartAndClose:
            return options->board_port.empty() && options->silent_port.empty();
        case DriverMode::kBench:
        case DriverMode::kBenchStartAndClose:
        case DriverMode::kBenchBoards:
        case DriverMode::kBenchNeverStarted:
        case DriverMode::kBenchSettings:
        case DriverMode::kBenchWatch:
            return !options->bench_ports.empty() && !options->bench_records.empty();
        case DriverMode::kBenchEscapeAtEnd:
        case DriverMode::kBenchGiveUpTwice:
            return !options->bench_ports.empty() && !options->bench_records.empty() &&
                   !options->bench_boards.empty();
        case DriverMode::kBenchLongDay:
            return !options->bench_records.empty() && options->long_day_repairs > 0;
    }
    return false;
}

// The bench window's scenarios: it ends with exit code 1, since boards failed.
bool PlayBench(const DriverOptions& options, OperatorReport& report) {
    BenchDriverOptions bench;
    bench.app_path = options.app_path;
    bench.ports = options.bench_ports;
    bench.records = options.bench_records;
    bench.snapshot_dir = options.snapshot_dir;
    BenchSession session(bench, report);
    if (options.mode == DriverMode::kBench) {
        return session.Open({}) && session.PlayFourBoards() && session.CloseWithExitCode(1);
    }
    if (options.mode == DriverMode::kBenchStartAndClose) {
        return session.Open({}) && session.CloseWithExitCode(0);
    }
    if (options.mode == DriverMode::kBenchBoards) {
        return session.Open({L"/boards", options.bench_boards, L"/yes"}) &&
               session.EndsByItselfWithExitCode(options.bench_exit_code);
    }
    if (options.mode == DriverMode::kBenchEscapeAtEnd) {
        return session.Open({L"/boards", options.bench_boards, L"/yes"}) &&
               session.EscapeAsTheLastRunEnds(options.bench_exit_code);
    }
    if (options.mode == DriverMode::kBenchGiveUpTwice) {
        return session.Open({L"/boards", options.bench_boards, L"/yes"}) &&
               session.GiveUpAndCloseAgain();
    }
    if (options.mode == DriverMode::kBenchNeverStarted) {
        return session.Open({}, true) && session.CancelledSettingsEndWithTwo();
    }
    if (options.mode == DriverMode::kBenchWatch) {
        const std::vector<std::wstring> extra = options.bench_hold
                                                    ? std::vector<std::wstring>{L"/yes", L"/hold"}
                                                    : std::vector<std::wstring>{L"/yes"};
        return session.Open(extra) && session.PlayWatch(options.bench_hold);
    }
    if (options.mode == DriverMode::kBenchSettings) {
        // The second board failed before the new settings took over: exit code 1.
        return session.Open({}) && session.PlaySettingsDuringARun() && session.CloseWithExitCode(1);
    }
    // The station's threads meet at locks that last the whole session; the system gives such
    // a lock a handle of its own the first time two threads meet there, which may take a few
    // boards. From the middle of the day on, nothing may grow.
    const int failing_every = options.failing_every;
    const int settled = options.long_day_repairs / 2 > 0 ? options.long_day_repairs / 2 : 1;
    return session.Open({L"/yes"}) &&
           PlayLongDay(
               session.ProgramId(), options.long_day_repairs, failing_every, settled,
               [&session](int number, bool fails) { return session.RepairInTurn(number, fails); },
               report) &&
           session.CloseWithExitCode(failing_every > 0 ? 1 : 0);
}

bool Play(const DriverOptions& options, OperatorSession& session, OperatorReport& report) {
    switch (options.mode) {
        case DriverMode::kBench:
        case DriverMode::kBenchLongDay:
        case DriverMode::kBenchStartAndClose:
        case DriverMode::kBenchBoards:
        case DriverMode::kBenchEscapeAtEnd:
        case DriverMode::kBenchGiveUpTwice:
        case DriverMode::kBenchNeverStarted:
        case DriverMode::kBenchSettings:
        case DriverMode::kBenchWatch:
            return PlayBench(options, report);
        default:
            break;
    }
    if (!session.OpenProgram()) {
        return false;
    }
    switch (options.mode) {
        case DriverMode::kScenarios:
            return session.RunWithoutPort() && session.RunWithBoard() &&
                   session.RunWithSilentBoard() && session.AboutBox() && session.EscapeCloses();
        case DriverMode::kTimedRepair:
            return session.TimedRepair() && session.EscapeCloses();
        case DriverMode::kLongDay:
            return PlayLongDay(
                       session.ProgramId(), options.long_day_repairs, options.failing_every, 1,
                       [&session](int number, bool fails) {
                           return session.RepairInTurn(number, fails);
                       },
                       report) &&
                   session.EscapeCloses();
        case DriverMode::kStartAndClose:
            return session.EscapeCloses();
        case DriverMode::kBench:
        case DriverMode::kBenchLongDay:
        case DriverMode::kBenchStartAndClose:
        case DriverMode::kBenchBoards:
        case DriverMode::kBenchEscapeAtEnd:
        case DriverMode::kBenchGiveUpTwice:
        case DriverMode::kBenchNeverStarted:
        case DriverMode::kBenchSettings:
        case DriverMode::kBenchWatch:
            break;
    }
    return false;
}

int Drive(const DriverOptions& options) {
    OperatorReport report;
    OperatorSession session(options, report);
    if (!Play(options, session, report)) {
        report.Check(false, L"the scenarios could not be played to their end");
    }
    std::printf("uidriver: %s (%d failed)\n", report.Passed() ? "PASSED" : "FAILED",
                report.Failures());
    return report.Passed() ? 0 : 1;
}

}  // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    DriverOptions options;
    if (argv == nullptr || !ParseOptions(argc, argv, &options)) {
        std::fputs(
            "usage: uidriver --app PATH --board-port NAME --silent-port NAME --silent-at N\n"
            "                --sizes S1,S2,S3 [--snapshot-dir DIR]\n"
            "       uidriver --app PATH --board-port NAME --sizes S1,S2,S3 --timed-repair "
            "SECONDS\n"
            "       uidriver --app PATH --board-port NAME --long-day N [--failing-every K]\n"
            "       uidriver --app PATH --start-and-close\n"
            "       uidriver --app BENCH --bench PORTS --records FILE [--snapshot-dir DIR]\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --long-day N\n"
            "                [--failing-every K]\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --start-and-close\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --boards N --exit-code C\n"
            "                [--escape-at-end | --give-up-twice]\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --never-started\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --settings-during-run\n"
            "                [--snapshot-dir DIR]\n"
            "       uidriver --app BENCH --bench PORTS --records FILE --watch [--hold]\n"
            "                [--snapshot-dir DIR]\n",
            stderr);
        return 2;
    }
    LocalFree(argv);
    return Drive(options);
}

// uidriver: plays the operator of RepairVELDLoader.exe and checks what the program shows.
//   uidriver --app PATH --board-port NAME --silent-port NAME --silent-at N --sizes S1,S2,S3
//            [--snapshot-dir DIR]
//   uidriver --app PATH --board-port NAME --sizes S1,S2,S3 --timed-repair SECONDS
// The second form only times one repair on the board's port, for measurements, and gives up
// after SECONDS. Exit status 0 when every check passed, 1 when one failed, 2 on bad usage.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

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

bool ParseOptions(int argc, wchar_t** argv, DriverOptions* options) {
    bool have_sizes = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring name = argv[i];
        const std::wstring value = argv[i + 1];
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
            options->timed_repair = true;
            options->timed_repair_limit_ms = std::wcstoul(value.c_str(), nullptr, 10) * 1000;
        } else {
            return false;
        }
    }
    if (argc % 2 != 1 || !have_sizes || options->app_path.empty() || options->board_port.empty()) {
        return false;
    }
    return options->timed_repair || (!options->silent_port.empty() && options->silent_prompt >= 1 &&
                                     options->silent_prompt <= kPromptCount);
}

int Drive(const DriverOptions& options) {
    OperatorReport report;
    OperatorSession session(options, report);
    const bool completed =
        options.timed_repair
            ? session.OpenProgram() && session.TimedRepair() && session.EscapeCloses()
            : session.OpenProgram() && session.RunWithoutPort() && session.RunWithBoard() &&
                  session.RunWithSilentBoard() && session.AboutBox() && session.EscapeCloses();
    if (!completed) {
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
            "SECONDS\n",
            stderr);
        return 2;
    }
    LocalFree(argv);
    return Drive(options);
}

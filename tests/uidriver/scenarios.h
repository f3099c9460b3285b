// The operator's scenarios against the running program, played in the order main() gives.
// Each returns false when the program is in no state for the next one.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/uidriver/app_process.h"
#include "tests/uidriver/expected_log.h"
#include "tests/uidriver/operator_report.h"
#include "tests/uidriver/snapshot.h"

enum class DriverMode {
    kScenarios,           // every scenario of the window, against a complete and a silent board
    kTimedRepair,         // measuring instead of testing: one repair on the board's port, timed
    kLongDay,             // many repairs in one session, the program's objects counted after each
    kStartAndClose,       // the window opens with its port list and Escape ends the program
    kBench,               // the bench window with four boards
    kBenchLongDay,        // the bench window: many boards on one port, its objects counted
    kBenchStartAndClose,  // the bench window opens on its ports and Escape ends it
    kBenchBoards,         // the bench window with /boards N /yes ends by itself
    kBenchEscapeAtEnd,    // the same, Escape queued as its last run ends
    kBenchGiveUpTwice,    // the same, its run given up and Close pressed again
    kBenchNeverStarted,   // the bench window without slots: settings cancelled, exit code 2
    kBenchSettings,       // the bench window's settings chosen while a board runs
    kBenchWatch,          // the bench window doubting a slot whose board always fails
};

struct DriverOptions {
    DriverMode mode = DriverMode::kScenarios;
    std::wstring app_path;
    std::wstring board_port;   // a board that completes the exchange
    std::wstring silent_port;  // a board that sends nothing in place of prompt silent_prompt
    int silent_prompt = 6;
    ImageSizes sizes;
    std::wstring snapshot_dir;
    DWORD timed_repair_limit_ms = 1800000;
    int long_day_repairs = 0;
    // Every K-th board of a long day fails after the key prompt (0: none does).
    int failing_every = 0;
    // The bench window: its /ports and /records.
    std::wstring bench_ports;
    std::wstring bench_records;
    // /boards N and the exit code the bench must end with.
    std::wstring bench_boards;
    bool bench_hold = false;  // the bench started with /hold
    DWORD bench_exit_code = 0;
};

class OperatorSession {
public:
    OperatorSession(const DriverOptions& options, OperatorReport& report);

    bool OpenProgram();
    bool RunWithoutPort();
    bool RunWithBoard();
    bool RunWithSilentBoard();
    bool AboutBox();
    bool EscapeCloses();
    // A whole repair on the board's port with the key prompt answered at once; prints how
    // long the program took before the prompt and after it. The driver looks only four times
    // a second, so that it takes little from the program it measures.
    bool TimedRepair();
    // Repair `number` of a long day on the board's port (selected before the first): the key
    // prompt answered, the outcome box checked (`fails`: the failure) and closed, the button
    // back and the port closed in the log.
    bool RepairInTurn(int number, bool fails);
    DWORD ProgramId() const { return app_.Id(); }

private:
    HWND Control(int id) const { return GetDlgItem(main_, id); }
    bool ProgramRunning();
    bool ReadLog(std::vector<std::wstring>* log);
    bool SelectPort(const std::wstring& port);
    bool StartRun(const std::wstring& what);
    HWND WaitForMessageBox(DWORD timeout_ms, const std::wstring& what);
    // The same, at a slow pace; `waited_ms` is the time until it opened.
    HWND AwaitMessageBoxSlowly(DWORD timeout_ms, const std::wstring& what, DWORD* waited_ms);
    void CheckMessageBox(HWND box, const std::wstring& text);
    bool CloseDialog(HWND dialog, const std::wstring& what);
    bool AnswerKeyPrompt(const RunLogShape& shape, bool take_snapshot);
    void CheckRunLog(const std::wstring& what, const RunLogShape& shape,
                     std::vector<std::wstring>* log);
    // The bar's range is 0..upper and its position between the two given.
    void CheckBar(int id, const std::wstring& what, int upper, int lowest_position, int position);
    // Closes the outcome box; the button comes back and the log then holds `log_after`.
    bool EndRun(HWND outcome, const std::vector<std::wstring>& log_after,
                const std::wstring& what_after);

    const DriverOptions& options_;
    OperatorReport& report_;
    AppProcess app_;
    SnapshotPoints snapshots_;
    HWND main_ = nullptr;
};

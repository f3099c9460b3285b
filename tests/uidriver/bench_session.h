// The operator of the bench window, RepairVELDBench.exe: reads its rows and totals as a
// person reads them, answers key prompts by a row's key, its button or Enter, opens a row's
// log, and asks the runner outside Wine to pull out and plug in an adapter.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/uidriver/app_process.h"
#include "tests/uidriver/operator_report.h"
#include "tests/uidriver/snapshot.h"

struct BenchDriverOptions {
    std::wstring app_path;
    std::wstring ports;    // /ports, e.g. \\.\COM21,\\.\COM22
    std::wstring records;  // /records
    // Points at which the runner takes a picture or pulls or plugs an adapter; empty: none.
    std::wstring snapshot_dir;
};

// What a row shows.
struct BenchRow {
    std::wstring key;
    std::wstring port;
    std::wstring state;
    int bar = -1;  // of 1000
    bool asking = false;
};

class BenchSession {
public:
    BenchSession(const BenchDriverOptions& options, OperatorReport& report);

    // Starts the bench with /ports and /records and extra arguments, and finds its window.
    bool Open(const std::vector<std::wstring>& extra);
    // Four boards: two complete, a silent one and one with a wrong byte, the fourth first
    // seen as a quiet adapter that is pulled out and plugged in again with its board.
    bool PlayFourBoards();
    // Repair `number` of a long day on one port, its board failing or not.
    bool RepairInTurn(int number, bool fails);
    // Escape with no board in progress: the window closes and the program ends with `code`.
    bool CloseWithExitCode(DWORD code);
    // Started with /boards: the window closes by itself once they have ended, with `code`.
    bool EndsByItselfWithExitCode(DWORD code);
    DWORD ProgramId() const { return app_.Id(); }

private:
    bool ReadRow(int slot, BenchRow* row);
    bool ReadTotals(std::wstring* totals);
    // Waits until the row's state starts with `state`.
    bool AwaitRow(int slot, const std::wstring& state, DWORD timeout_ms, const std::wstring& what);
    bool AwaitAsking(const std::vector<int>& slots);
    bool AnswerByKey(int slot);
    bool AnswerByButton(int slot);
    bool AnswerByEnter(int slot);
    bool CheckLog(int slot, const std::wstring& last_line);
    void PressKey(WPARAM key);
    HWND Control(int slot, int part) const;

    const BenchDriverOptions& options_;
    OperatorReport& report_;
    AppProcess app_;
    SnapshotPoints points_;
    HWND main_ = nullptr;
    int failed_ = 0;  // runs of a long day that failed so far
};

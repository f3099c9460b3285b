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

    // Starts the bench with /ports (unless without_ports) and /records and extra arguments,
    // and finds its window.
    bool Open(const std::vector<std::wstring>& extra, bool without_ports = false);
    // Four boards: two complete, a silent one and one with a wrong byte, the fourth first
    // seen as a quiet adapter that is pulled out and plugged in again with its board.
    bool PlayFourBoards();
    // Repair `number` of a long day on one port, its board failing or not.
    bool RepairInTurn(int number, bool fails);
    // Escape with no board in progress: the window closes and the program ends with `code`.
    bool CloseWithExitCode(DWORD code);
    // Started with /boards: the window closes by itself once they have ended, with `code`.
    bool EndsByItselfWithExitCode(DWORD code);
    // Started with /boards 1 /yes: Escape reaches the window in the moment its last run has
    // ended and before the window has looked (its thread held meanwhile); it closes, with
    // `code`, and does not crash.
    bool EscapeAsTheLastRunEnds(DWORD code);
    // Started with /boards 1 /yes: Close while the board runs, «Прервать и закрыть», and
    // Close again at once: the second asks nothing and the run ends given up, exit code 1.
    bool GiveUpAndCloseAgain();
    // Started without slots and without kept settings: the settings open by themselves;
    // cancelled, and the bench closed, it ends with 2: it never started.
    bool CancelledSettingsEndWithTwo();
    // Settings chosen while a board runs (bench_settings_play.cpp).
    bool PlaySettingsDuringARun();
    // Four slots, the fourth's board always failing at an early prompt: its row turns to
    // doubt its cable and adapter, «Проверено» clears it; with `hold` (the bench started with
    // /hold) it takes no board meanwhile (bench_watch_play.cpp).
    bool PlayWatch(bool hold);
    DWORD ProgramId() const { return app_.Id(); }

private:
    bool ReadRow(int slot, BenchRow* row);
    bool ReadTotals(std::wstring* totals);
    // Waits until the row's state starts with `state`.
    bool AwaitRow(int slot, const std::wstring& state, DWORD timeout_ms, const std::wstring& what);
    // Waits until the row tells what to do or what goes on first, then the outcome of its
    // last board, starting with `outcome`.
    bool AwaitOutcome(int slot, const std::wstring& outcome, DWORD timeout_ms,
                      const std::wstring& what);
    bool AwaitAsking(const std::vector<int>& slots);
    bool AnswerByKey(int slot);
    bool AnswerByButton(int slot);
    bool AnswerByEnter(int slot);
    // With rows asking, Enter on a focused «Журнал» opens nothing (a modal log would stop the
    // slot keys).
    bool EnterOpensNothing(const std::vector<int>& asking);
    // The whole of the row's words in its tooltip, shown with the mouse over them.
    bool CheckTooltip(int slot);
    bool CheckLog(int slot, const std::wstring& last_line);
    // «Отчёт…» writes the page of the bench's `runs` records to the temporary folder and opens
    // it; no message box comes (under Wine, with no browser, the page's file is what is seen).
    bool CheckReportPage(int runs);
    // «Сохранить отчёт…» saves the page when its filter is chosen.
    bool SaveReportPage(int runs);
    void PressKey(WPARAM key);
    HWND FocusWindow() const;
    // True when no dialog of the bench opens and the window stays within `ms`.
    bool NothingOpensWithin(DWORD ms);
    HWND Control(int slot, int part) const;
    HWND AwaitDialog(const std::wstring& what);
    // The dialog is centred on the work area of the bench window's monitor.
    void CheckCentredOnWorkArea(HWND dialog, const std::wstring& what);
    // The bench window whole on its monitor's work area.
    bool CheckOnWorkArea(const std::wstring& what);
    // The bench window with its bottom on the bottom of the work area, as one left there.
    void MoveToBottomOfWorkArea();
    bool AwaitSuspect();
    bool AwaitCleared(const std::wstring& how);
    void PressShiftWithSlotKey(int slot);
    // Escape, and «Прервать и закрыть» if asked; the exit code 1.
    bool CloseGivingUp();
    // Ticks the bench's ports in the settings' list, and no other, as the keyboard does it:
    // Space on each that is to change.
    bool TickBenchPorts(HWND settings, int bench_ports);

    const BenchDriverOptions& options_;
    OperatorReport& report_;
    AppProcess app_;
    SnapshotPoints points_;
    HWND main_ = nullptr;
    int failed_ = 0;  // runs of a long day that failed so far
};

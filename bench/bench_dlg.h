// The bench window: one row per slot of a station that repairs up to 16 boards at once, the
// totals, the records file, and the operator's keys. The station's threads never wait for
// it: they post one coalesced notice, and the window reads copies of the slots' status on
// that notice and on a timer, changing only what changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_front.h"
#include "bench/bench_options.h"
#include "bench/bench_settings.h"
#include "bench/slot_row.h"
#include "station/periodic_ticker.h"
#include "station/station.h"
#include "station/station_run.h"
#include "winframe/dialog.h"

class CBenchDlg : public CDialogEx {
public:
    // folder: the program's own, with its trailing separator (the default image's).
    CBenchDlg(BenchOptions options, BenchSettings kept, std::string folder);
    ~CBenchDlg() override;

    // 0 when every run repaired its board and every record was written, 1 otherwise.
    int ExitCode() const { return exitCode_; }

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreTranslateMessage(MSG* message) override;
    // Enter with the focus on no button: nothing to do.
    void OnOK() override {}
    // Escape, the close box and «Закрыть».
    void OnCancel() override;

private:
    enum class Closing { No, LetFinish, GiveUp };

    std::string RecordsFile() const;
    std::string ImagePath() const;
    StationRequest Request() const;

    void StartStation();
    void StopStation();
    void Refresh();
    void ShowTotals(const StationTotals& totals);
    void ShowNotice();
    void Finish();

    void AddRows(size_t count);
    void Layout();
    void Place(int id, int x, int y, int width, int height);

    bool OnCommand(int id, int code);
    INT_PTR OnStaticColour(HDC dc, HWND control);
    bool AnswerByKey(WPARAM key);
    int RunsInProgress() const;
    void OpenLog(int slot);
    void OpenSettings();
    void OpenRecordsFolder();
    void SaveReport();

    BenchOptions options_;
    BenchSettings settings_;
    const std::string folder_;

    std::unique_ptr<BenchFront> front_;
    std::unique_ptr<StationRuns> runs_;
    std::unique_ptr<Station> station_;
    std::unique_ptr<PeriodicTicker> ticker_;
    std::vector<std::unique_ptr<SlotRow>> rows_;
    std::vector<SlotStatus> statuses_;  // as last read

    Closing closing_ = Closing::No;
    int exitCode_ = 0;
    std::wstring notStarted_;  // why no station runs, when none does
    HICON icon_ = nullptr;
    HFONT boldFont_ = nullptr;
    HBRUSH askingBrush_ = nullptr;
    HBRUSH passedBrush_ = nullptr;
    HBRUSH failedBrush_ = nullptr;
};

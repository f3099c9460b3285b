// The bench window: one row per slot of a station that repairs up to 16 boards at once, the
// totals, the records file, and the operator's keys. The station's threads never wait for
// it: they post one coalesced notice, and the window reads copies of the slots' status on
// that notice and on a timer, changing only what a person reads. The window never waits for
// the station either: a station is planned and started on a thread of its own, and ended
// (to close, or to start one with new settings) only once every slot's thread has ended,
// never while one of the window's dialogs is open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_front.h"
#include "bench/bench_options.h"
#include "bench/bench_settings.h"
#include "bench/bench_tally.h"
#include "bench/dialog_placement.h"
#include "bench/last_outcomes.h"
#include "bench/report_job.h"
#include "bench/slot_row.h"
#include "bench/station_starter.h"
#include "station/periodic_ticker.h"
#include "station/station.h"
#include "station/station_run.h"
#include "watch/watched_front.h"
#include "winframe/dialog.h"

class CBenchDlg : public CDialogEx {
public:
    // folder: the program's own, with its trailing separator (the default image's).
    CBenchDlg(BenchOptions options, BenchSettings kept, std::string folder);
    ~CBenchDlg() override;

    // Once the window is gone: 0 when every run of its life repaired its board and every
    // record was written, 1 otherwise, 2 when no station ever started.
    int ExitCode() const;

protected:
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
    bool PreTranslateMessage(MSG* message) override;
    // Enter with the focus on no button: nothing to do.
    void OnOK() override {}
    // Escape, the close box and «Закрыть».
    void OnCancel() override;

private:
    // Ordered: a later choice never gives way to an earlier one.
    enum class Closing { No, LetFinish, GiveUp };
    // While one of the window's dialogs is open (its own, a message box, a file dialog) the
    // station is neither ended nor replaced: the dialog may hold on to it.
    class ModalScope;

    std::string RecordsFile() const;
    std::string RecordsInUse() const;
    std::string ImagePath() const;
    StationRequest Request() const;

    void StartStation();
    // The starter's station is there, or its plan failed.
    void StationStarted();
    // Only once the station has ended (or the window goes): joins the slots' threads.
    void EndStation();
    void Refresh();
    void ShowRows();
    void EndOrRestartWhenDone(const StationTotals& totals);
    void ShowTotals(const StationTotals& totals);
    void ShowNotice();
    void SetRefreshPace(bool fast);
    void Finish();
    void CloseAs(Closing closing);

    void AddRows(size_t count);
    void Layout();
    void KeepOnScreen();
    void CentreOnWorkArea();
    void Place(int id, int x, int y, int width, int height);

    bool OnCommand(int id, int code);
    INT_PTR OnStaticColour(HDC dc, HWND control);
    bool AnswerByKey(WPARAM key);
    bool SessionMayEnd();
    void SessionEnds();
    bool AnyRowAsking() const;
    int RunsInProgress() const;
    void Checked(int slot);
    // Whether a slot in doubt takes no boards until checked: /hold or the setting.
    bool Hold() const;
    void OpenLog(int slot);
    void OpenSettings();
    void OpenRecordsFolder();
    void SaveReport();
    void OpenReportPage();
    // Writes the report on a thread of its own; the window hears when it is written.
    void StartReport(ReportRequest request);
    void ReportDone();

    BenchOptions options_;
    BenchSettings settings_;
    const std::string folder_;

    std::unique_ptr<BenchFront> front_;
    // Stands before front_ for the station; made with the runs on the starter's thread.
    std::unique_ptr<WatchedFront> watched_;
    std::unique_ptr<StationRuns> runs_;
    std::unique_ptr<StationStarter> starter_;  // while a station is being started
    std::unique_ptr<Station> station_;
    std::unique_ptr<PeriodicTicker> ticker_;
    std::unique_ptr<ReportJob> report_;  // while a report is being written
    std::vector<std::unique_ptr<SlotRow>> rows_;
    std::vector<SlotStatus> statuses_;  // as last read
    BenchTally tally_;
    LastOutcomes lastOutcomes_;

    Closing closing_ = Closing::No;
    bool settingsPending_ = false;  // chosen while boards ran: applied once they have ended
    int modalDepth_ = 0;
    bool hadRows_ = false;        // the first station's rows have been shown
    std::wstring notStarted_;     // why no station runs, when none does
    std::string recordError_;     // why the last record that failed was not written
    std::string stationRecords_;  // the records file the station started last writes
    std::wstring shownTotals_;    // as the controls show them
    std::wstring shownNotice_;
    std::string soundedNotice_;       // the bench's notice last sounded, UTF-8
    std::vector<bool> suspectHeard_;  // per slot: its turning suspect was sounded
    UINT refreshMs_ = 0;              // the refresh timer's period; 0 while there is none
    std::unique_ptr<DialogPlacement> placement_;
    HWND tips_ = nullptr;
    HICON icon_ = nullptr;
    HFONT boldFont_ = nullptr;
    HBRUSH askingBrush_ = nullptr;
    HBRUSH doubtfulBrush_ = nullptr;
    HBRUSH passedBrush_ = nullptr;
    HBRUSH failedBrush_ = nullptr;
};

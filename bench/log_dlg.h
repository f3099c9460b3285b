// A slot's last run's log, the same lines as the main window's log, as it grows while the
// run goes on.
#pragma once

#include <string>

#include "bench/bench_front.h"
#include "winframe/controls.h"
#include "winframe/dialog.h"

class CLogDlg : public CDialogEx {
public:
    CLogDlg(CWnd* parent, const BenchFront& front, int slot, const std::wstring& title);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void ShowNewLines();

    const BenchFront& front_;
    const int slot_;
    const std::wstring title_;
    CListBox lines_;
    unsigned shownVersion_ = 0;
    unsigned shownRun_ = 0;
    size_t shownLines_ = 0;
};

// A slot's last run's log, the same lines as the main window's log, as it grows while the
// run goes on; above them the row's words, whole (its state, the last outcome and its
// reason). Long lines can be scrolled to.
#pragma once

#include <functional>
#include <string>

#include "bench/bench_front.h"
#include "winframe/controls.h"
#include "winframe/dialog.h"

class CLogDlg : public CDialogEx {
public:
    // words: the row's words now (UTF-8), asked as the log follows the run.
    CLogDlg(CWnd* parent, const BenchFront& front, int slot, const std::wstring& title,
            std::function<std::string()> words);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void ShowNewLines();
    void ShowWords();
    void WidenTo(const std::wstring& line);

    const BenchFront& front_;
    const int slot_;
    const std::wstring title_;
    const std::function<std::string()> words_;
    CListBox lines_;
    unsigned shownVersion_ = 0;
    unsigned shownRun_ = 0;
    size_t shownLines_ = 0;
    std::string shownWords_;
    int widest_ = 0;  // pixels: the list's horizontal extent
};

#include "bench/log_dlg.h"

#include "bench/resource.h"
#include "winframe/wide_text.h"

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowMs = 300;

}  // namespace

CLogDlg::CLogDlg(CWnd* parent, const BenchFront& front, int slot, const std::wstring& title)
    : CDialogEx(IDD_LOG, parent), front_(front), slot_(slot), title_(title) {}

void CLogDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_LINES, lines_);
}

BOOL CLogDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowText(title_.c_str());
    ShowNewLines();
    SetTimer(m_hWnd, kFollowTimer, kFollowMs, nullptr);
    return TRUE;
}

bool CLogDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_TIMER:
            ShowNewLines();
            return true;
        case WM_DESTROY:
            KillTimer(m_hWnd, kFollowTimer);
            break;
        default:
            break;
    }
    return CDialogEx::OnMessage(message, wParam, lParam, result);
}

// Lines are only added while a run goes on; a new run starts the list again.
void CLogDlg::ShowNewLines() {
    const BenchFront::SlotLog log = front_.LastLog(slot_);
    if (log.version == shownVersion_) {
        return;
    }
    if (log.run != shownRun_) {
        lines_.ResetContent();
        shownLines_ = 0;
    }
    for (size_t i = shownLines_; i < log.lines.size(); ++i) {
        lines_.AddString(WideFromUtf8(log.lines[i]).c_str());
    }
    if (log.lines.size() > shownLines_) {
        lines_.SendMessage(LB_SETTOPINDEX, log.lines.size() - 1);
    }
    shownLines_ = log.lines.size();
    shownVersion_ = log.version;
    shownRun_ = log.run;
}

/*
 * Shows a slot's log in a list box with the row's words above it, polling both on a 300 ms timer.
 * Each tick appends only the lines not yet shown and clears the list when a new run starts. The
 * list's horizontal extent is widened to fit its longest line.
 */
#include "bench/log_dlg.h"

#include "bench/resource.h"
#include "winframe/wide_text.h"

namespace {

constexpr UINT_PTR kFollowTimer = 1;
constexpr UINT kFollowMs = 300;

}  // namespace

CLogDlg::CLogDlg(CWnd* parent, const BenchFront& front, int slot, const std::wstring& title,
                 std::function<std::string()> words)
    : CDialogEx(IDD_LOG, parent),
      front_(front),
      slot_(slot),
      title_(title),
      words_(std::move(words)) {}

void CLogDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_LINES, lines_);
}

BOOL CLogDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    SetWindowText(title_.c_str());
    ShowWords();
    ShowNewLines();
    // The timer starts after the first fill, so the dialog opens already showing the log;
    // WM_DESTROY kills it.
    SetTimer(m_hWnd, kFollowTimer, kFollowMs, nullptr);
    return TRUE;
}

bool CLogDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_TIMER:
            ShowWords();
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

void CLogDlg::ShowWords() {
    const std::string words = words_();
    // The text is set only when it changes, so the words are not repainted on every tick.
    if (words != shownWords_) {
        SetDlgItemTextW(m_hWnd, IDC_LOG_WORDS, WideFromUtf8(words).c_str());
        shownWords_ = words;
    }
}

// A list box scrolls sideways only as far as it is told: as far as its longest line.
void CLogDlg::WidenTo(const std::wstring& line) {
    const HDC dc = GetDC(lines_.m_hWnd);
    // The text is measured in the list's own font, or the extent would not match the drawn lines.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(lines_.SendMessage(WM_GETFONT)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(lines_.m_hWnd, dc);
    const int margin = 2 * GetSystemMetrics(SM_CXEDGE);
    if (size.cx + margin > widest_) {
        widest_ = size.cx + margin;
        lines_.SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(widest_));
    }
}

// Lines are only added while a run goes on; a new run starts the list again.
void CLogDlg::ShowNewLines() {
    const BenchFront::SlotLog log = front_.LastLog(slot_);
    // An unchanged version means nothing new: the tick returns without touching the list.
    if (log.version == shownVersion_) {
        return;
    }
    if (log.run != shownRun_) {
        lines_.ResetContent();
        shownLines_ = 0;
        widest_ = 0;
        lines_.SendMessage(LB_SETHORIZONTALEXTENT, 0);
    }
    for (size_t i = shownLines_; i < log.lines.size(); ++i) {
        const std::wstring line = WideFromUtf8(log.lines[i]);
        lines_.AddString(line.c_str());
        WidenTo(line);
    }
    if (log.lines.size() > shownLines_) {
        // Only when lines were added does the list scroll to bring the newest one into view.
        lines_.SendMessage(LB_SETTOPINDEX, log.lines.size() - 1);
    }
    shownLines_ = log.lines.size();
    shownVersion_ = log.version;
    shownRun_ = log.run;
}

#include "ui/flasherorviterminaldlg.h"

#include <string>

#include "flash/flash_state.h"
#include "ui/recorded_run.h"
#include "ui/resource.h"
#include "winframe/cstring.h"
#include "winframe/text_1251.h"
#include "winframe/winapp.h"

static_assert((IDM_ABOUT & 0xFFF0) == IDM_ABOUT, "the platform owns the low four bits");
static_assert(IDM_ABOUT < 0xF000, "system commands of the platform start at 0xF000");

namespace {

// Left or top of an icon centred in extent; may be negative, division truncating to zero.
int CenteredIconOffset(int extent, int iconExtent) {
    return (extent - iconExtent + 1) / 2;
}

}  // namespace

CAboutDlg::CAboutDlg() : CDialogEx(IDD_ABOUT) {}

CFlasherOrviTerminalDlg::CFlasherOrviTerminalDlg(CWnd* pParent)
    : CDialogEx(IDD_MAIN, pParent),
      m_hIcon(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_MAIN))) {}

void CFlasherOrviTerminalDlg::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG, m_LogList);
    DDX_Control(pDX, IDC_STAGE_PROGRESS, m_StageProgress);
    DDX_Control(pDX, IDC_CHUNK_PROGRESS, m_ChunkProgress);
    DDX_Control(pDX, IDC_REPAIR, m_RepairButton);
    DDX_Control(pDX, IDC_PORT_COMBO, m_PortCombo);
}

BOOL CFlasherOrviTerminalDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    AddAboutItemToSystemMenu();
    ClearLog();
    TheFlashState().TranscriptShown = 0;
    ScanComPorts(*this);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    return TRUE;  // the focus goes to the first tab stop, the OK button
}

void CFlasherOrviTerminalDlg::AddAboutItemToSystemMenu() {
    HMENU pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu == nullptr) {
        return;
    }
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUT_MENU);
    if (strAboutMenu.IsEmpty()) {
        return;
    }
    AppendMenuW(pSysMenu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(pSysMenu, MF_STRING, IDM_ABOUT, strAboutMenu.GetString());
}

bool CFlasherOrviTerminalDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                        INT_PTR& result) {
    switch (message) {
        case WM_SYSCOMMAND:
            return OnSysCommand(static_cast<UINT>(wParam));
        case WM_PAINT:
            return OnPaint();
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<INT_PTR>(OnQueryDragIcon());
            return true;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_REPAIR && HIWORD(wParam) == BN_CLICKED) {
                OnBnClickedRepair();
                return true;
            }
            break;
        default:
            break;
    }
    return CDialogEx::OnMessage(message, wParam, lParam, result);
}

// Any other command goes on unchanged to the platform's default handling (move, size,
// close and so on).
bool CFlasherOrviTerminalDlg::OnSysCommand(UINT nID) {
    if ((nID & 0xFFF0) != IDM_ABOUT) {
        return false;
    }
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
    return true;
}

// Minimised, the window shows its icon centred in its client area; otherwise the dialog
// paints as usual.
bool CFlasherOrviTerminalDlg::OnPaint() {
    if (!IsIconic()) {
        return false;
    }
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = CenteredIconOffset(rect.right - rect.left, cxIcon);
    const int y = CenteredIconOffset(rect.bottom - rect.top, cyIcon);
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

HCURSOR CFlasherOrviTerminalDlg::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// The run holds this thread until it ends; the disabled button keeps a second run out. The
// run is recorded beside the window, which it reaches as it always does.
void CFlasherOrviTerminalDlg::OnBnClickedRepair() {
    m_RepairButton.UpdateWindow();
    m_RepairButton.EnableWindow(FALSE);
    RepairAndRecord(*this);
    m_RepairButton.EnableWindow(TRUE);
    m_RepairButton.UpdateWindow();
}

void CFlasherOrviTerminalDlg::AppendLog(const char* text) {
    AppendLogToList(static_cast<LogListView&>(*this), text);
}

void CFlasherOrviTerminalDlg::ShowMessage(const char* text) {
    AfxMessageBox(WideFrom1251(text).c_str());
}

void CFlasherOrviTerminalDlg::ClearLog() {
    m_LogList.ResetContent();
}

void CFlasherOrviTerminalDlg::AddEntry(const char* line) {
    m_LogList.AddString(WideFrom1251(line).c_str());
}

void CFlasherOrviTerminalDlg::EnableAndRepaint() {
    m_LogList.EnableWindow(TRUE);
    m_LogList.UpdateWindow();
}

// An entry that does not fit the caller's buffer is refused rather than cut, so a run never
// opens a port by a shortened name.
bool CFlasherOrviTerminalDlg::SelectedPortName(char* name, size_t size) {
    const int index = m_PortCombo.GetCurSel();
    if (index == CB_ERR) {
        return false;
    }
    const int length = m_PortCombo.GetLBTextLen(index);
    if (length == CB_ERR || static_cast<size_t>(length) >= size) {
        return false;
    }
    std::wstring entry(static_cast<size_t>(length) + 1, L'\0');
    m_PortCombo.GetLBText(index, &entry[0]);
    return CopyWideTo1251(entry.c_str(), name, size);
}

CProgressCtrl& CFlasherOrviTerminalDlg::Bar(ProgressBar bar) {
    return bar == ProgressBar::Stage ? m_StageProgress : m_ChunkProgress;
}

void CFlasherOrviTerminalDlg::SetBarRange(ProgressBar bar, int32_t upper) {
    Bar(bar).SetRange32(0, upper);
    Bar(bar).UpdateWindow();
}

void CFlasherOrviTerminalDlg::SetBarPosition(ProgressBar bar, int32_t position) {
    Bar(bar).SetPos(position);
    Bar(bar).UpdateWindow();
}

void CFlasherOrviTerminalDlg::AddPortEntry(const char* name) {
    m_PortCombo.AddString(WideFrom1251(name).c_str());
}

/*
 * Provides a small dialog layer over the platform's dialog calls. DoModal and Create pass the
 * CDialog pointer as the creation parameter, and DialogProc stores it in DWLP_USER on
 * WM_INITDIALOG. From then on DialogProc routes every message to the virtual OnMessage, which runs
 * OnInitDialog and centring, maps OK and Cancel clicks to OnOK and OnCancel, and clears m_hWnd on
 * WM_NCDESTROY. A handled message's result goes back either as the procedure's return value or
 * through DWLP_MSGRESULT, chosen per message.
 */
#include "winframe/dialog.h"

#include "winframe/winapp.h"

namespace {

// Messages whose result is the dialog procedure's return value itself rather than
// DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    // For these messages the platform reads the procedure's return value itself, such as a brush,
    // an icon or a focus flag, so DialogProc returns result directly.
    switch (message) {
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
        case WM_CHARTOITEM:
        case WM_VKEYTOITEM:
        case WM_COMPAREITEM:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            return true;
        default:
            return false;
    }
}

// Picks the given parent, else the application's main window unless that is this dialog, else no
// owner, so a dialog never owns itself.
HWND ModalOwner(CWnd* parent, CWnd* self) {
    if (parent != nullptr) {
        return parent->m_hWnd;
    }
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd != self) {
        return app->m_pMainWnd->m_hWnd;
    }
    return nullptr;
}

}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // Binds only once: a wrapper that already holds a handle keeps it when UpdateData runs again.
    if (rControl.m_hWnd == nullptr) {
        rControl.m_hWnd = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    }
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

INT_PTR CDialog::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDTemplate),
                           ModalOwner(m_pParentWnd, this), &CDialog::DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

bool CDialog::Create() {
    // Set before creation so that EndDialog destroys the window instead of ending a modal loop,
    // and so that WM_NCDESTROY posts quit for a modeless main window.
    m_bModeless = true;
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(m_nIDTemplate),
                              m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr,
                              &CDialog::DialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

bool CDialog::PreTranslateMessage(MSG* message) {
    // Lets the message loop hand Tab, Enter and Escape to a modeless dialog; it is false while no
    // window exists.
    return m_hWnd != nullptr && IsDialogMessageW(m_hWnd, message);
}

void CDialog::EndDialog(int nResult) {
    if (m_bModeless) {
        DestroyWindow(m_hWnd);
        return;
    }
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

bool CDialog::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    switch (message) {
        case WM_INITDIALOG:
            // OnInitDialog's return goes back directly (see ReturnsResultDirectly), and centring
            // runs after the derived class's setup.
            result = OnInitDialog();
            CenterWindow();
            return true;
        case WM_COMMAND:
            // Only button clicks are handled; every other command falls through to the platform's
            // default handling.
            if (HIWORD(wParam) != BN_CLICKED) {
                return false;
            }
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return true;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return true;
            }
            return false;
        case WM_NCDESTROY:
            // Only the main window's destruction clears the application's pointer; a modeless main
            // window also ends the message loop.
            if (AfxGetApp() != nullptr && AfxGetApp()->m_pMainWnd == this) {
                AfxGetApp()->m_pMainWnd = nullptr;
                if (m_bModeless) {
                    PostQuitMessage(0);
                }
            }
            m_hWnd = nullptr;
            return false;
        default:
            return false;
    }
}

// A template placed at 0,0 opens centred: over a visible owner, otherwise on the work area,
// and whole on the work area of the owner's monitor (of its own without an owner), never
// drawn over to the primary one.
void CDialog::CenterWindow() {
    RECT window;
    GetWindowRect(m_hWnd, &window);
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    RECT workArea;
    if (GetMonitorInfoW(
            MonitorFromWindow(owner != nullptr ? owner : m_hWnd, MONITOR_DEFAULTTONEAREST),
            &monitor)) {
        workArea = monitor.rcWork;
    } else {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    }
    RECT around = workArea;
    if (owner != nullptr && IsWindowVisible(owner) && !::IsIconic(owner)) {
        GetWindowRect(owner, &around);
    }
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Example: with around spanning 0 to 1920 and a window 600 wide, left = (0 + 1920 - 600) / 2 =
    // 660.
    int left = (around.left + around.right - width) / 2;
    int top = (around.top + around.bottom - height) / 2;
    if (left + width > workArea.right) {
        left = workArea.right - width;
    }
    // These clamps run after the right and bottom ones, so a window larger than the work area ends
    // up at its left or top edge.
    if (left < workArea.left) {
        left = workArea.left;
    }
    if (top + height > workArea.bottom) {
        top = workArea.bottom - height;
    }
    if (top < workArea.top) {
        top = workArea.top;
    }
    SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The lParam is the CDialog pointer given by DoModal or Create; stored in DWLP_USER, it
        // finds the object for every later message.
        reinterpret_cast<CDialog*>(lParam)->m_hWnd = hWnd;
        SetWindowLongPtrW(hWnd, DWLP_USER, lParam);
    }
    auto* dialog = reinterpret_cast<CDialog*>(GetWindowLongPtrW(hWnd, DWLP_USER));
    if (dialog == nullptr) {
        return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT) need nothing of ours
    }
    INT_PTR result = 0;
    if (!dialog->OnMessage(message, wParam, lParam, result)) {
        // FALSE lets the dialog manager's default handling run.
        return FALSE;
    }
    if (ReturnsResultDirectly(message)) {
        return result;
    }
    // Other handled messages report their result through DWLP_MSGRESULT, and TRUE tells the
    // platform they were handled.
    SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}

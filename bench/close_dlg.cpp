/*
 * Asks, in a modal dialog that shows how many boards are in progress, whether to let them finish,
 * give them up or stay, and turns the button pressed into a Choice.
 */
#include "bench/close_dlg.h"

#include <string>

#include "bench/resource.h"

CCloseDlg::CCloseDlg(CWnd* parent, int boardsInProgress)
    : CDialogEx(IDD_CLOSE, parent), boards_(boardsInProgress) {}

CCloseDlg::Choice CCloseDlg::Ask() {
    // DoModal returns the id given to EndDialog; any other result counts as Stay.
    switch (DoModal()) {
        case IDC_LET_FINISH:
            return Choice::LetFinish;
        case IDC_GIVE_UP:
            return Choice::GiveUp;
        default:
            return Choice::Stay;
    }
}

BOOL CCloseDlg::OnInitDialog() {
    CDialogEx::OnInitDialog();
    const std::wstring text =
        L"Платы ещё прошиваются: " + std::to_wstring(boards_) +
        L".\n\nДождаться, пока они закончат, и закрыть; прервать их (в записях будет "
        L"«not finished») и закрыть; или остаться?";
    SetDlgItemTextW(m_hWnd, IDC_CLOSE_TEXT, text.c_str());
    return TRUE;
}

bool CCloseDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDC_LET_FINISH || LOWORD(wParam) == IDC_GIVE_UP)) {
        // The dialog ends with the button's own id, which Ask maps to a choice; other messages go
        // to the base handler.
        EndDialog(LOWORD(wParam));
        return true;
    }
    return CDialogEx::OnMessage(message, wParam, lParam, result);
}

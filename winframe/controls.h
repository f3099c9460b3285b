// Thin wrappers of the standard controls the main window holds. Texts are UTF-16: the
// window converts the program's 1251 texts at its edge.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "winframe/wnd.h"

class CListBox : public CWnd {
public:
    int AddString(const wchar_t* text) {
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
};

class CProgressCtrl : public CWnd {
public:
    // A 32-bit range, so that any total is shown as it is.
    void SetRange32(int nLower, int nUpper) {
        SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(nLower), static_cast<LPARAM>(nUpper));
    }
    int SetPos(int nPos) {
        return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPos)));
    }
};

class CComboBox : public CWnd {
public:
    int AddString(const wchar_t* text) {
        return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    // CB_ERR when nothing is selected.
    int GetCurSel() { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // Characters of the entry without the terminating zero, or CB_ERR.
    int GetLBTextLen(int nIndex) {
        return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
    }
    // text must hold GetLBTextLen(nIndex) + 1 characters.
    int GetLBText(int nIndex, wchar_t* text) {
        return static_cast<int>(
            SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(text)));
    }
};

class CButton : public CWnd {};

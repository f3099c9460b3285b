// Dialogs from dialog resources: CDialog runs one modally, or creates one modeless as a
// program's main window under the application's message loop; binds control members to
// their controls by id (DoDataExchange with DDX_Control) and routes the dialog's messages to
// virtual handlers. The window is a Unicode window (DialogBoxParamW, CreateDialogParamW).
#pragma once

#include <windows.h>

#include "winframe/wnd.h"

class CDialog;

// One data exchange between a dialog and its members.
class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
};

// Binds rControl to the dialog's control nIDC the first time; a bound member stays as it is.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Creates the window from the dialog resource and runs it until EndDialog: the result of
    // EndDialog, or -1 when the window cannot be created. The owner (the parent given at
    // construction, else the application's main window) is disabled meanwhile.
    INT_PTR DoModal();
    // Creates the window modeless; false when it cannot be created. EndDialog then destroys
    // it, and when it was the application's main window the application's loop ends.
    bool Create();
    // Keyboard navigation between the dialog's controls.
    bool PreTranslateMessage(MSG* message) override;
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void EndDialog(int nResult);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs the data exchange towards the controls; TRUE lets the platform set the focus.
    virtual BOOL OnInitDialog();
    // Data exchange in the saving direction, then the window closes with IDOK.
    virtual void OnOK();
    // The window closes with IDCANCEL.
    virtual void OnCancel();

    // The dialog's handling of one message, ahead of the platform's default dialog handling.
    // Returns true when the message is handled, with result as its result. A derived class
    // handles its own messages and passes the others on to its base class.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result);

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CenterWindow();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModeless = false;
};

// The class library's extended dialog; nothing beyond CDialog is used.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};

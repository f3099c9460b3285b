/*
 * Sets up the common control classes and the sockets layer, then shows the main dialog modally; if
 * the sockets layer fails, a message is shown and start-up ends.
 */
#include "app/flasherorviterminal.h"

#include <windows.h>
#include <commctrl.h>

#include "ui/flasherorviterminaldlg.h"
#include "ui/resource.h"
#include "winframe/sockets.h"

CFlasherOrviTerminalApp theApp;

BOOL CFlasherOrviTerminalApp::InitInstance() {
    INITCOMMONCONTROLSEX InitCtrls;
    InitCtrls.dwSize = sizeof(InitCtrls);
    InitCtrls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&InitCtrls);

    CWinApp::InitInstance();

    if (!AfxSocketInit()) {
        AfxMessageBox(IDS_SOCKETS_FAILED);
        return FALSE;
    }

    CFlasherOrviTerminalDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}

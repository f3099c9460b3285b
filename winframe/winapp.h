// The application object: one static object of a class derived from CWinApp. The entry
// point (winmain.cpp) finds it and calls its InitInstance. A program that does all its work
// there (a modal dialog) returns FALSE and ends with ExitInstance's code; one that created a
// modeless main window returns TRUE, and Run's message loop serves it until it is destroyed.
#pragma once

#include <windows.h>

#include <string>

#include "winframe/wnd.h"

class CWinApp {
public:
    // Registers this object as the application; there is one.
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The message loop: each message goes to the main window's PreTranslateMessage first.
    // Ends when the main window is destroyed, with ExitInstance's code.
    virtual int Run();
    // The program's exit code.
    virtual int ExitInstance() { return 0; }

    // The owner of the application's message boxes while it exists; cleared when its window
    // is destroyed.
    CWnd* m_pMainWnd = nullptr;
};

CWinApp* AfxGetApp();

// The executable's file name without its extension: the caption of every message box.
std::wstring AfxGetAppName();

// The application's message box: modal over the main window (disabled while it is open),
// the application's name as caption; without an icon in nType, the exclamation icon.
int AfxMessageBox(const wchar_t* lpszText, UINT nType = MB_OK);
// The same with the text of a string resource.
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK);

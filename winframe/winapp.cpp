/*
 * Keeps the one application object in a file-level pointer that its constructor sets and its
 * destructor clears. Runs the message loop and shows message boxes captioned with the executable's
 * name.
 */
#include "winframe/winapp.h"

#include "winframe/cstring.h"

namespace {

CWinApp* theApplication = nullptr;

std::wstring FileNameWithoutExtension(const std::wstring& path) {
    // Either separator counts, and the extension is cut from the name only: C:\dir.x\app.exe gives
    // app.exe, then app.
    const size_t nameStart = path.find_last_of(L"\\/");
    std::wstring name = nameStart == std::wstring::npos ? path : path.substr(nameStart + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) {
        name.resize(dot);
    }
    return name;
}

std::wstring OwnModulePath() {
    // The longest path the platform knows is 32767 characters.
    std::wstring path(32768, L'\0');
    // GetModuleFileNameW returns the characters copied without the terminator, or 0 on failure,
    // which leaves an empty path.
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

HWND MessageBoxOwner() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr || app->m_pMainWnd->m_hWnd == nullptr) {
        return nullptr;
    }
    // The main window's last active popup, such as an open dialog, owns the box, so the box is
    // modal over that window.
    return GetLastActivePopup(app->m_pMainWnd->m_hWnd);
}

}  // namespace

CWinApp::CWinApp() {
    theApplication = this;
}

CWinApp::~CWinApp() {
    // The pointer is cleared only if it still names this object, so a later object's registration
    // survives.
    if (theApplication == this) {
        theApplication = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::Run() {
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (m_pMainWnd != nullptr && m_pMainWnd->PreTranslateMessage(&message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ExitInstance();
}

CWinApp* AfxGetApp() {
    return theApplication;
}

// Worked out on each call: a function-local static would bring in the C++ runtime's
// thread-safe initialisation, whose thread library needs a later Windows than 5.1.
std::wstring AfxGetAppName() {
    return FileNameWithoutExtension(OwnModulePath());
}

int AfxMessageBox(const wchar_t* lpszText, UINT nType) {
    if ((nType & MB_ICONMASK) == 0) {
        nType |= MB_ICONEXCLAMATION;
    }
    return MessageBoxW(MessageBoxOwner(), lpszText, AfxGetAppName().c_str(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType) {
    CString prompt;
    prompt.LoadString(nIDPrompt);
    return AfxMessageBox(prompt.GetString(), nType);
}

/*
 * Reads the command line as UTF-8 and parses it into bench options, then either shows usage or
 * creates the modeless bench window as the main window. ExitInstance returns the window's exit
 * code while it exists; otherwise it returns the code set at start-up: 2 for bad arguments, 1 when
 * the window could not be made, and 0 after help.
 */
#include "bench/bench_app.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "bench/bench_options.h"
#include "bench/bench_settings.h"
#include "winframe/wide_text.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 1;

// The arguments after the program's own name, in UTF-8.
std::vector<std::string> CommandLineArguments() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> texts;
    // When parsing fails, arguments is null and nothing is added; index 0, the program's path, is
    // always skipped.
    for (int i = 1; arguments != nullptr && i < count; ++i) {
        texts.push_back(Utf8FromWide(arguments[i]));
    }
    LocalFree(arguments);
    return texts;
}

// The folder of this program, with its trailing separator.
std::string OwnFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string whole(path, length);
    // With no separator, find_last_of gives npos, and npos + 1 wraps to 0, so the folder comes out
    // empty.
    return whole.substr(0, whole.find_last_of("\\/") + 1);
}

}  // namespace

CBenchApp theApp;

BOOL CBenchApp::InitInstance() {
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    InitCommonControlsEx(&controls);

    BenchOptions options;
    std::string error;
    if (!ParseBenchOptions(CommandLineArguments(), options, error)) {
        AfxMessageBox((WideFromUtf8(error) + L"\n\n" + WideFromUtf8(kBenchUsage)).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        exitCode_ = kExitUsage;
        return FALSE;
    }
    if (options.help) {
        AfxMessageBox(WideFromUtf8(kBenchUsage).c_str(), MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    window_ = std::make_unique<CBenchDlg>(options, LoadBenchSettings(), OwnFolder());
    m_pMainWnd = window_.get();
    if (!window_->Create()) {
        // The main-window pointer is cleared before the window object is destroyed, so it never
        // points at a freed window.
        m_pMainWnd = nullptr;
        window_.reset();
        exitCode_ = kExitFailed;
        return FALSE;
    }
    return TRUE;
}

int CBenchApp::ExitInstance() {
    return window_ ? window_->ExitCode() : exitCode_;
}

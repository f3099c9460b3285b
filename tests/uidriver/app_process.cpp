/*
 * Launches a Windows program for UI tests and tracks it until it is killed. Start fills info_
 * through CreateProcessW, and Running, WaitForExit and ExitCode read its process handle.
 * Terminate, which the destructor also calls, ends the program and resets info_.
 */
#include "tests/uidriver/app_process.h"

#include <vector>

AppProcess::~AppProcess() {
    Terminate();
}

// The working folder is the executable's directory, or "." when the path has no separator.
// CreateProcessW may modify the command line, so it gets a writable, null-terminated copy.
bool AppProcess::Start(const std::wstring& exe_path, const std::vector<std::wstring>& arguments) {
    const size_t name_start = exe_path.find_last_of(L"\\/");
    const std::wstring folder =
        name_start == std::wstring::npos ? std::wstring(L".") : exe_path.substr(0, name_start);
    std::wstring command_line = L"\"" + exe_path + L"\"";
    for (const std::wstring& argument : arguments) {
        command_line += L" \"" + argument + L"\"";
    }
    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    writable.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessW(exe_path.c_str(), writable.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          folder.c_str(), &startup, &info_) != FALSE;
}

bool AppProcess::Running() const {
    return info_.hProcess != nullptr && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

bool AppProcess::WaitForExit(DWORD timeout_ms) const {
    return info_.hProcess != nullptr &&
           WaitForSingleObject(info_.hProcess, timeout_ms) == WAIT_OBJECT_0;
}

// If the query fails, for example when nothing was started, the result stays STILL_ACTIVE.
DWORD AppProcess::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

// A running program is killed with exit code 1 and waited on for up to 10 s. Both handles are
// closed, and info_ is cleared so that a second call returns early.
void AppProcess::Terminate() {
    if (info_.hProcess == nullptr) {
        return;
    }
    if (Running()) {
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
    info_ = PROCESS_INFORMATION();
}

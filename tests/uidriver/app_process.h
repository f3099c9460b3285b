// The program under test as a process: started from its file, watched, and ended by force
// only when the test has to give up on it.
#pragma once

#include <windows.h>

#include <string>

class AppProcess {
public:
    AppProcess() = default;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;
    ~AppProcess();

    // Starts the program in its own folder; false when it cannot be started.
    bool Start(const std::wstring& exe_path);
    bool Running() const;
    DWORD Id() const { return info_.dwProcessId; }
    // True when the process has ended within the time-out.
    bool WaitForExit(DWORD timeout_ms) const;
    void Terminate();

private:
    PROCESS_INFORMATION info_ = {};
};

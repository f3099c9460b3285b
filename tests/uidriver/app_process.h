// The program under test as a process: started from its file, watched, and ended by force
// only when the test has to give up on it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class AppProcess {
public:
    AppProcess() = default;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;
    ~AppProcess();

    // Starts the program in its own folder, with the arguments (each quoted); false when it
    // cannot be started.
    bool Start(const std::wstring& exe_path, const std::vector<std::wstring>& arguments = {});
    // The exit code, once the process has ended.
    DWORD ExitCode() const;
    bool Running() const;
    DWORD Id() const { return info_.dwProcessId; }
    // True when the process has ended within the time-out.
    bool WaitForExit(DWORD timeout_ms) const;
    void Terminate();

private:
    PROCESS_INFORMATION info_ = {};
};

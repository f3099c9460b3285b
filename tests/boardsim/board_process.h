// A tool of the project run as a child process by the tests: its arguments, its first line
// or whole output on stdout, its report on stderr and its exit status.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // kills a child that is still running

    bool Start(const std::string& program, const std::vector<std::string>& args);
    // One line of stdout without its line end; empty when none came within the limit.
    std::string ReadLine(std::chrono::milliseconds limit);
    // Everything the child writes to stdout until it closes it.
    std::string ReadAll();
    // The exit status, 128 + the signal's number when a signal ended it, -1 when the child
    // has not ended within the limit.
    int WaitForExit(std::chrono::milliseconds limit);
    std::string Stderr() const;
    void Signal(int signal_number);

private:
    pid_t pid_ = -1;
    int stdout_fd_ = -1;
    std::string stderr_path_;
    std::string pending_;  // stdout read beyond the last line given out
};

// boardsim started with its arguments, its slave's path read from its first line.
struct BoardUnderTest {
    ChildProcess process;
    std::string slave_path;

    bool Start(const std::vector<std::string>& args);
};

/*
 * Runs a program as a child process, with its stdout on a pipe and its stderr in a temporary file,
 * so that tests can read it line by line with a deadline and collect its report afterwards.
 * WaitForExit polls for the exit status; the destructor kills and reaps any child still running
 * and deletes the stderr file. BoardUnderTest starts boardsim and takes the slave path from its
 * first stdout line, which must begin with "PTY /dev/".
 */
#include "tests/boardsim/board_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // SIGKILL followed by a blocking waitpid means the child has ended and been reaped before
        // the pipe is closed.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (stdout_fd_ >= 0) {
        close(stdout_fd_);
    }
    if (!stderr_path_.empty()) {
        unlink(stderr_path_.c_str());
    }
}

void ChildProcess::Signal(int signal_number) {
    if (pid_ > 0) {
        kill(pid_, signal_number);
    }
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    char stderr_template[] = "/tmp/boardsim-test-stderr-XXXXXX";
    int stderr_fd = mkstemp(stderr_template);
    int out[2];
    // O_CLOEXEC keeps these pipe ends out of any later child's exec. The child's stdout made by
    // dup2 does not carry that flag, so it survives execv.
    if (stderr_fd < 0 || pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    stderr_path_ = stderr_template;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = fork();
    // In the child, the copies made by dup2 replace the original descriptors. Exit status 127
    // reports that execv failed.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        dup2(stderr_fd, STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        close(stderr_fd);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must drop its write end, or ReadAll would never see end of file after the child
    // closes stdout.
    close(out[1]);
    close(stderr_fd);
    stdout_fd_ = out[0];
    return pid_ > 0;
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (pending_.find('\n') == std::string::npos) {
        // The time left is worked out again on each pass, so several short reads together stay
        // within one limit.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd out = {stdout_fd_, POLLIN, 0};
        // A timeout, a poll error or a spent limit all give an empty string; bytes already read
        // stay in pending_ for the next call.
        if (left.count() <= 0 || poll(&out, 1, static_cast<int>(left.count())) <= 0) {
            return std::string();
        }
        char buffer[256];
        ssize_t count = read(stdout_fd_, buffer, sizeof buffer);
        // End of file (0) or a read error also gives an empty string.
        if (count <= 0) {
            return std::string();
        }
        pending_.append(buffer, static_cast<size_t>(count));
    }
    // For example, pending "PTY /dev/pts/3\nX" returns "PTY /dev/pts/3" and keeps "X".
    size_t end = pending_.find('\n');
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    return line;
}

std::string ChildProcess::ReadAll() {
    std::string text = pending_;
    pending_.clear();
    char buffer[4096];
    ssize_t count;
    // Blocking reads until the child closes stdout, after the bytes ReadLine already buffered.
    while ((count = read(stdout_fd_, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(count));
    }
    return text;
}

int ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
        int status = 0;
        // WNOHANG lets the loop check the deadline every 10 ms instead of blocking.
        pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_) {
            // Clearing pid_ keeps the destructor and Signal from acting on a process that has been
            // reaped. A child ended by SIGKILL (9) gives 137.
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

std::string ChildProcess::Stderr() const {
    // The child writes straight into the file, so the whole report can be read at any time, even
    // after the child has ended.
    std::ifstream file(stderr_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool BoardUnderTest::Start(const std::vector<std::string>& args) {
    if (!process.Start(BOARDSIM_PATH, args)) {
        return false;
    }
    std::string line = process.ReadLine(std::chrono::seconds(10));
    // rfind at position 0 tests for the prefix; substr(4) drops "PTY " and keeps the path from
    // "/dev/".
    if (line.rfind("PTY /dev/", 0) != 0) {
        return false;
    }
    slave_path = line.substr(4);
    return true;
}

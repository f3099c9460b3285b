// The append through LockFileEx, FlushFileBuffers and MoveFileEx with write-through.
#include "records/record_file.h"

#include <windows.h>

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool Close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

private:
    HANDLE handle_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool WriteAll(HANDLE file, const char* bytes, size_t count) {
    while (count > 0) {
        const DWORD piece = count > 0x10000000u ? 0x10000000u : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(file, bytes, piece, &written, nullptr) || written == 0) {
            return false;
        }
        bytes += written;
        count -= written;
    }
    return true;
}

bool CopyAll(HANDLE from, HANDLE to, bool& endsWithLineBreak) {
    char block[64 * 1024];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(from, block, sizeof(block), &count, nullptr)) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        endsWithLineBreak = block[count - 1] == '\n';
        if (!WriteAll(to, block, count)) {
            return false;
        }
    }
}

std::string SystemText(DWORD code) {
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof(text), nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

class Appender {
public:
    Appender(const std::string& path, std::string& error)
        : path_(path), temporary_(path + ".tmp"), error_(error) {}

    bool Append(const std::string& line) {
        Handle lock(CreateFileA((path_ + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        OVERLAPPED whole = {};
        if (!lock.valid() ||
            !LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
            return Fail("cannot lock it", GetLastError());
        }
        Handle old(CreateFileA(path_.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!old.valid() && GetLastError() != ERROR_FILE_NOT_FOUND) {
            return Fail("cannot read it", GetLastError());
        }
        if (!WriteTemporary(old, line)) {
            return FailAndRemoveTemporary("cannot write its new copy");
        }
        // A file still open here could not be replaced.
        if (old.valid()) {
            old.Close();
        }
        if (!MoveFileExA(temporary_.c_str(), path_.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return FailAndRemoveTemporary("cannot replace it");
        }
        return true;
    }

private:
    bool WriteTemporary(const Handle& old, const std::string& line) {
        Handle copy(CreateFileA(temporary_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!copy.valid()) {
            return false;
        }
        bool endsWithLineBreak = true;
        if (old.valid() && !CopyAll(old.get(), copy.get(), endsWithLineBreak)) {
            return false;
        }
        // A last line without its break (written by hand, say) keeps the new record apart.
        const std::string added = (endsWithLineBreak ? "" : "\n") + line + "\n";
        return WriteAll(copy.get(), added.data(), added.size()) && FlushFileBuffers(copy.get()) &&
               copy.Close();
    }

    bool Fail(const char* what, DWORD code) {
        error_ =
            "cannot write the record to '" + path_ + "': " + what + " (" + SystemText(code) + ")";
        return false;
    }

    bool FailAndRemoveTemporary(const char* what) {
        const DWORD code = GetLastError();
        DeleteFileA(temporary_.c_str());
        return Fail(what, code);
    }

    const std::string path_;
    const std::string temporary_;
    std::string& error_;
};

}  // namespace

bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error) {
    Appender appender(path, error);
    return appender.Append(line);
}

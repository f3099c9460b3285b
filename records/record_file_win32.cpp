// The append through LockFileEx, FILE_APPEND_DATA and FlushFileBuffers.
#include "records/record_file.h"

#include <windows.h>

#include "records/system_text.h"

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

// Whether the file's last byte ends a line: a crash or a power cut may leave a line without
// its end, or zero bytes where the file system had reserved room for data it never wrote.
bool EndsWithLineBreak(HANDLE file, const LARGE_INTEGER& size) {
    if (size.QuadPart == 0) {
        return true;
    }
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(size.QuadPart - 1);
    at.OffsetHigh = static_cast<DWORD>((size.QuadPart - 1) >> 32);
    char last = 0;
    DWORD count = 0;
    return ReadFile(file, &last, 1, &count, &at) && count == 1 && last == '\n';
}

// Cuts the file back to size through a handle of its own: the appending one may only add.
bool CutBack(const std::string& path, const LARGE_INTEGER& size) {
    Handle file(CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid() && SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) &&
           SetEndOfFile(file.get());
}

class Appender {
public:
    Appender(const std::string& path, std::string& error) : path_(path), error_(error) {}

    bool Append(const std::string& line) {
        Handle lock(CreateFileA((path_ + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        OVERLAPPED whole = {};
        if (!lock.valid() ||
            !LockFileEx(lock.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
            return Fail("cannot lock it", GetLastError());
        }
        // Every write of a handle with append access and no write access goes to the end.
        Handle file(CreateFileA(path_.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | SYNCHRONIZE,
                                kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        created_ = file.valid() && GetLastError() != ERROR_ALREADY_EXISTS;
        LARGE_INTEGER size = {};
        if (!file.valid() || !GetFileSizeEx(file.get(), &size)) {
            return Fail("cannot open it", GetLastError());
        }
        if (GetFileType(file.get()) != FILE_TYPE_DISK) {
            return Fail("it is not a regular file", ERROR_INVALID_FUNCTION);
        }
        // A torn last piece becomes a line of its own, which a reader skips and names; the
        // new record starts on a line of its own.
        const std::string added = (EndsWithLineBreak(file.get(), size) ? "" : "\n") + line + "\n";
        if (!WriteAll(file.get(), added.data(), added.size())) {
            return Undo(file, size, "cannot write it");
        }
        // A full share often says so only when the data is flushed or the handle closed.
        if (!FlushFileBuffers(file.get())) {
            return Undo(file, size, "cannot flush it");
        }
        if (!file.Close()) {
            return Undo(file, size, "cannot close it");
        }
        return true;
    }

private:
    // Nothing of a line that did not reach the disk whole is left for the next record to
    // follow: the file is cut back to its old size, or removed when this append made it,
    // still under the lock.
    bool Undo(Handle& file, const LARGE_INTEGER& size, const std::string& what) {
        const DWORD code = GetLastError();
        if (file.valid()) {
            file.Close();
        }
        const bool undone = created_ ? DeleteFileA(path_.c_str()) != 0 : CutBack(path_, size);
        return Fail(undone ? what : what + ", and a part of the line stays", code);
    }

    bool Fail(const std::string& what, DWORD code) {
        error_ =
            "cannot write the record to '" + path_ + "': " + what + " (" + SystemText(code) + ")";
        return false;
    }

    const std::string path_;
    std::string& error_;
    bool created_ = false;
};

}  // namespace

bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error) {
    Appender appender(path, error);
    return appender.Append(line);
}

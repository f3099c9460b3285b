// A file's identity from GetFileInformationByHandle, through a handle that asks for no access,
// so that a file another program holds open (the bench appending its records) is asked too; a
// regular file opened through a handle asked the same way before it is read. A name Windows
// opens as a device is refused before any handle: even one that asks for no access opens a
// serial port.
#include "records/file_identity.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "records/system_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The full path in upper case, its short names made long: Windows names files without regard
// to letter case, and a path may be spelled with a folder's short name. As given when unknown.
std::string FullPathKey(const std::string& path) {
    const DWORD length = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    std::vector<char> full(length + 1, '\0');
    if (length == 0 || GetFullPathNameA(path.c_str(), length + 1, full.data(), nullptr) == 0) {
        return path;
    }
    const DWORD longLength = GetLongPathNameA(full.data(), nullptr, 0);
    std::vector<char> longer(longLength + 1, '\0');
    if (longLength != 0 && GetLongPathNameA(full.data(), longer.data(), longLength + 1) != 0) {
        full.swap(longer);
    }
    CharUpperBuffA(full.data(), static_cast<DWORD>(std::strlen(full.data())));
    return full.data();
}

bool FromHandle(HANDLE file, const std::string& path, FileIdentity& identity,
                BY_HANDLE_FILE_INFORMATION& information) {
    if (!GetFileInformationByHandle(file, &information)) {
        return false;
    }
    identity.volume = information.dwVolumeSerialNumber;
    identity.index =
        (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    // No index: known by the full path for sure, and by its name as maybe.
    identity.path = identity.index == 0 ? FullPathKey(path) : std::string();
    identity.name = FinalName(identity.path);
    return true;
}

// The handle as a stream to read, which owns it then; null, the handle closed, when it cannot
// be one.
std::FILE* ReadStream(HANDLE file, std::string& reason) {
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        reason = "cannot be opened";
        return nullptr;
    }
    std::FILE* const stream = _fdopen(descriptor, "rb");
    if (stream == nullptr) {
        _close(descriptor);  // closes the handle too
        reason = "cannot be opened";
    }
    return stream;
}

}  // namespace

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    if (NamesDevice(path)) {
        return false;  // not opened, not even to be asked
    }
    const HANDLE file = CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool known = FromHandle(file, path, identity, information);
    CloseHandle(file);
    return known;
}

bool IdentifyOpenFile(std::FILE* file, const std::string& path, FileIdentity& identity) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    BY_HANDLE_FILE_INFORMATION information = {};
    return handle != INVALID_HANDLE_VALUE && FromHandle(handle, path, identity, information);
}

std::FILE* OpenRegularFile(const std::string& path, FileIdentity& identity, std::string& reason) {
    if (NamesDevice(path)) {
        reason = "is not a regular file";
        return nullptr;
    }
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemText(GetLastError());
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    if (GetFileType(file) != FILE_TYPE_DISK) {
        reason = "is not a regular file";
    } else if (!FromHandle(file, path, identity, information)) {
        reason = SystemText(GetLastError());
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "is a folder";
    } else {
        return ReadStream(file, reason);
    }
    CloseHandle(file);
    return nullptr;
}

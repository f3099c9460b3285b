// A target asked through a handle that does not follow links; a working file made with
// CREATE_NEW (never one there before, never through a link); FlushFileBuffers and MoveFileExW,
// which replaces the target where rename would refuse. Windows XP has no call that tells the
// file a link names, so a target that is a link is refused rather than replaced.
#include "report/output_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <vector>

#include "records/system_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Names enough that only a folder filled on purpose runs out of them.
constexpr int kWorkingAttempts = 100;

// The system's narrow strings are of the ANSI code page; zero-terminated.
std::vector<wchar_t> Wide(const std::string& path) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    return wide;
}

// The file at path itself, a link not followed; INVALID_HANDLE_VALUE when none is there.
HANDLE OpenItself(const std::string& path) {
    return CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace

bool OutputPlace(const std::string& target, std::string& place, std::string& reason) {
    place = target;
    if (NamesDevice(target)) {
        reason = "is not a regular file";  // and not opened: a free port would be taken
        return false;
    }
    const HANDLE file = OpenItself(target);
    if (file == INVALID_HANDLE_VALUE) {
        return true;  // not there yet, or not to be found: creating the working file tells
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool disk = GetFileType(file) == FILE_TYPE_DISK;
    const bool known = disk && GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!disk) {
        reason = "is not a regular file";
    } else if (!known) {
        reason = SystemText(GetLastError());
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        reason = "is a link: name the file it leads to";
    } else if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        reason = "is a folder";
    } else {
        return true;
    }
    return false;
}

bool CreateWorking(const std::string& place, WorkingFile& working, std::string& reason) {
    HANDLE file = INVALID_HANDLE_VALUE;
    DWORD fault = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kWorkingAttempts && file == INVALID_HANDLE_VALUE &&
                          (fault == ERROR_FILE_EXISTS || fault == ERROR_ALREADY_EXISTS);
         ++attempt) {
        working.path = WorkingCandidate(place);
        file = CreateFileA(working.path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        fault = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = SystemText(fault);
        working = WorkingFile();
        return false;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
    } else if ((working.file = _fdopen(descriptor, "wb")) == nullptr) {
        _close(descriptor);  // closes the handle too
    }
    if (working.file == nullptr ||
        !IdentifyOpenFile(working.file, working.path, working.identity)) {
        reason = SystemText(GetLastError());
        if (working.file != nullptr) {
            std::fclose(working.file);
        }
        DeleteFileA(working.path.c_str());
        working = WorkingFile();
        return false;
    }
    return true;
}

bool SyncToDisk(std::FILE* file, std::string& reason) {
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE || !FlushFileBuffers(handle)) {
        reason = SystemText(GetLastError());
        return false;
    }
    return true;
}

bool MoveOver(const std::string& from, const std::string& to, std::string& reason) {
    if (!MoveFileExW(Wide(from).data(), Wide(to).data(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        reason = SystemText(GetLastError());
        return false;
    }
    return true;
}

void RemoveWorking(const WorkingFile& working) {
    const HANDLE file = OpenItself(working.path);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION information = {};
    FileIdentity now;
    const bool ours = GetFileInformationByHandle(file, &information) &&
                      (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                      IdentifyFile(working.path, now) && now == working.identity;
    CloseHandle(file);
    if (ours) {
        DeleteFileA(working.path.c_str());
    }
}

// FlushFileBuffers and MoveFileExW, which replaces the target where rename would refuse.
#include "report/output_file.h"

#include <io.h>
#include <windows.h>

#include <vector>

#include "records/system_text.h"

namespace {

// The system's narrow strings are of the ANSI code page; zero-terminated.
std::vector<wchar_t> Wide(const std::string& path) {
    const int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    return wide;
}

}  // namespace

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

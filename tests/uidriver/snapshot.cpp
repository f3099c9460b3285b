/*
 * Marks a screenshot moment by a file handshake with an outside runner: after a half-second pause
 * it creates NAME.ready in the folder, then waits up to 30 s for NAME.done to appear. An empty
 * folder makes every call succeed at once.
 */
#include "tests/uidriver/snapshot.h"

#include <windows.h>

#include "tests/uidriver/app_windows.h"

namespace {

constexpr DWORD kRunnerAnswerMs = 30000;
// Lets the program finish painting what has just opened before the picture is taken.
constexpr DWORD kSettleMs = 500;

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool SnapshotPoints::Take(const std::wstring& name) const {
    if (folder_.empty()) {
        return true;
    }
    Sleep(kSettleMs);
    const std::wstring base = folder_ + L"\\" + name;
    // CREATE_ALWAYS replaces a marker left behind earlier instead of failing on it.
    HANDLE marker = CreateFileW((base + L".ready").c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(marker);
    const std::wstring done = base + L".done";
    return WaitFor([&done] { return Exists(done); }, kRunnerAnswerMs);
}

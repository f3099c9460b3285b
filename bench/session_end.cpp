#include "bench/session_end.h"

namespace {

using BlockReasonCreate = BOOL(WINAPI*)(HWND, LPCWSTR);

}  // namespace

void SayWhySessionWaits(HWND window, const wchar_t* reason) {
    const HMODULE user = GetModuleHandleW(L"user32.dll");
    const FARPROC found = user ? GetProcAddress(user, "ShutdownBlockReasonCreate") : nullptr;
    if (found != nullptr) {
        // Through void*: the address is of the function's own type, which GetProcAddress
        // cannot say.
        reinterpret_cast<BlockReasonCreate>(reinterpret_cast<void*>(found))(window, reason);
    }
}

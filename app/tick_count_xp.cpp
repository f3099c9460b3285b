// The 32-bit programs must start on Windows 5.1, but the C++ runtime's thread library
// (winpthread, linked statically) imports GetTickCount64, which Windows 5.1 lacks: the loader
// would refuse the program. This file gives the runtime's import slot a function of our own,
// so that KERNEL32's GetTickCount64 is not imported: it calls the system's where there is one,
// and otherwise widens GetTickCount.
#include <windows.h>

namespace {

ULONGLONG WINAPI TickCount64() {
    const FARPROC system = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64");
    if (system != nullptr) {
        return reinterpret_cast<ULONGLONG(WINAPI*)()>(reinterpret_cast<void*>(system))();
    }
    return GetTickCount();
}

}  // namespace

// The import slot's name on 32-bit Windows (stdcall, no arguments).
extern "C" ULONGLONG(WINAPI* const imp_GetTickCount64)() __asm__("__imp__GetTickCount64@0") =
    TickCount64;

// The running executable's path from the module file name.
#include "flash/module_path.h"

#include <windows.h>

bool GetOwnModulePath(char* path, size_t size) {
    if (size == 0) {
        return false;
    }
    const DWORD length = GetModuleFileNameA(nullptr, path, static_cast<DWORD>(size));
    // A path longer than the buffer arrives cut; make sure it is terminated on every system.
    path[size - 1] = '\0';
    return length != 0;
}

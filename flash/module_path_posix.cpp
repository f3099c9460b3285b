// The running executable's path from /proc/self/exe.
#include "flash/module_path.h"

#include <unistd.h>

bool GetOwnModulePath(char* path, size_t size) {
    if (size == 0) {
        return false;
    }
    // Reserves one byte because readlink does not terminate; longer paths are cut to size - 1
    // bytes.
    const ssize_t length = readlink("/proc/self/exe", path, size - 1);
    if (length < 0) {
        path[0] = '\0';
        return false;
    }
    path[length] = '\0';
    return true;
}

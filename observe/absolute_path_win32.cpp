// The path stays in the program's code page, as the command line gave it.
#include "observe/absolute_path.h"

#include <windows.h>

#include <vector>

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return path;
    }
    std::vector<char> whole(size);
    const DWORD length = GetFullPathNameA(path.c_str(), size, whole.data(), nullptr);
    if (length == 0 || length >= size) {
        return path;
    }
    return std::string(whole.data(), length);
}

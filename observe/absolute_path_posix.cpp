/*
 * Joins a relative path to the folder getcwd reports, doubling a 4096-byte buffer while it is too
 * small; empty and absolute paths come back unchanged.
 */
#include "observe/absolute_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') {
        return path;
    }
    std::vector<char> folder(4096);
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE) {
            return path;
        }
        folder.resize(folder.size() * 2);
    }
    std::string whole(folder.data());
    if (whole.back() != '/') {
        whole += '/';
    }
    return whole + path;
}

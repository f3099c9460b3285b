#include "tools/boardsim/segment_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool PrepareSaveDir(const std::string& dir, std::string& error) {
    struct stat status;
    if (stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return true;
    }
    if (mkdir(dir.c_str(), 0777) != 0) {
        error = "cannot create the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SaveSegment(const std::string& dir, int number, const std::vector<uint8_t>& bytes,
                 std::string& error) {
    std::string path = dir + "/segment" + std::to_string(number) + ".bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

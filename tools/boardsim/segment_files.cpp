/*
 * Prepares the save folder and writes each received segment to its own file, under the names that
 * make_image --segment-dir also uses.
 */
#include "tools/boardsim/segment_files.h"

#include <sys/stat.h>

#include "tools/make_image/image_content.h"

#include <cerrno>
#include <cstring>

bool PrepareSaveDir(const std::string& dir, std::string& error) {
    struct stat status;
    if (stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return true;
    }
    // Creates only the last level; a missing parent or an existing non-folder makes mkdir fail,
    // with errno's reason in the error.
    if (mkdir(dir.c_str(), 0777) != 0) {
        error = "cannot create the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SaveSegment(const std::string& dir, int number, const std::vector<uint8_t>& bytes,
                 std::string& error) {
    return WriteBytesFile(dir + "/segment" + std::to_string(number) + ".bin", bytes, error);
}

// A file's identity from stat, through symbolic links; a file to read asked by stat before it
// is opened, so that a device is never opened, then opened without blocking and asked again by
// fstat: what is read is the regular file that stat found.
#include "records/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

void FromStatus(const struct stat& status, FileIdentity& identity) {
    identity.volume = static_cast<uint64_t>(status.st_dev);
    identity.index = static_cast<uint64_t>(status.st_ino);
    identity.path.clear();
}

}  // namespace

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return false;
    }
    FromStatus(status, identity);
    return true;
}

bool IdentifyOpenFile(std::FILE* file, const std::string& /*path*/, FileIdentity& identity) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        return false;
    }
    FromStatus(status, identity);
    return true;
}

std::FILE* OpenRegularFile(const std::string& path, FileIdentity& identity, std::string& reason) {
    // Asked before it is opened: the first open of a serial device raises its modem lines,
    // which resets a board waiting on an idle port.
    struct stat named;
    if (stat(path.c_str(), &named) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(named.st_mode)) {
        reason = "is a folder";
        return nullptr;
    }
    if (!S_ISREG(named.st_mode)) {
        reason = "is not a regular file";
        return nullptr;
    }
    // O_NONBLOCK and O_NOCTTY still, for whatever took the name's place since the stat: opening
    // a FIFO waits for a writer otherwise; cleared before the reading.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    struct stat status;
    std::FILE* file = nullptr;
    if (fstat(descriptor, &status) != 0) {
        reason = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode) || status.st_dev != named.st_dev ||
               status.st_ino != named.st_ino) {
        reason = "was replaced while it was opened";
    } else if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0 ||
               (file = fdopen(descriptor, "rb")) == nullptr) {
        reason = std::strerror(errno);
    }
    if (file == nullptr) {
        close(descriptor);
        return nullptr;
    }
    FromStatus(status, identity);
    return file;
}

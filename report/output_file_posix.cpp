// realpath for a target that is a link, a working file opened O_CREAT | O_EXCL | O_NOFOLLOW
// with the target's owner, group and mode, fdatasync and rename; the working file unlinked only
// while lstat finds the file created.
#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Names enough that only a folder filled on purpose runs out of them.
constexpr int kWorkingAttempts = 100;

// The replaced file's owner and group on the working file, as far as this user may give them
// (a member of the group may at least keep the group), and its permission bits. Not its
// set-user-ID, set-group-ID or sticky bits: a report is data, and those bits on a file that
// may now belong to another user would grant what its owner never granted.
bool TakeOwnerAndMode(int descriptor, const struct stat& existing) {
    if (fchown(descriptor, existing.st_uid, existing.st_gid) != 0) {
        (void)!fchown(descriptor, static_cast<uid_t>(-1), existing.st_gid);
    }
    return fchmod(descriptor, existing.st_mode & 0777) == 0;
}

}  // namespace

bool OutputPlace(const std::string& target, std::string& place, std::string& reason) {
    struct stat status;
    if (lstat(target.c_str(), &status) != 0) {
        place = target;  // not there yet, or not to be found: creating the working file tells
        return true;
    }
    if (S_ISLNK(status.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(target.c_str(), resolved) == nullptr) {
            reason = std::string("a link to no file (") + std::strerror(errno) + ")";
            return false;
        }
        place = resolved;
        if (stat(resolved, &status) != 0) {
            reason = std::strerror(errno);
            return false;
        }
    } else {
        place = target;
    }
    if (S_ISDIR(status.st_mode)) {
        reason = "is a folder";
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = "is not a regular file";
        return false;
    }
    return true;
}

bool CreateWorking(const std::string& place, WorkingFile& working, std::string& reason) {
    struct stat existing;
    const bool there = stat(place.c_str(), &existing) == 0;
    int descriptor = -1;
    for (int attempt = 0; attempt < kWorkingAttempts && descriptor < 0; ++attempt) {
        working.path = WorkingCandidate(place);
        descriptor =
            open(working.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        reason = std::strerror(errno);
        working = WorkingFile();
        return false;
    }
    if ((there && !TakeOwnerAndMode(descriptor, existing)) ||
        (working.file = fdopen(descriptor, "wb")) == nullptr ||
        !IdentifyOpenFile(working.file, working.path, working.identity)) {
        reason = std::strerror(errno);
        if (working.file != nullptr) {
            std::fclose(working.file);
        } else {
            close(descriptor);
        }
        unlink(working.path.c_str());
        working = WorkingFile();
        return false;
    }
    return true;
}

bool SyncToDisk(std::FILE* file, std::string& reason) {
    if (fdatasync(fileno(file)) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool MoveOver(const std::string& from, const std::string& to, std::string& reason) {
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

void RemoveWorking(const WorkingFile& working) {
    struct stat status;
    FileIdentity now;
    if (lstat(working.path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        IdentifyFile(working.path, now) && now == working.identity) {
        unlink(working.path.c_str());
    }
}

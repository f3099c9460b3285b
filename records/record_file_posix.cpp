// The append through flock, O_APPEND and fdatasync. The lock file of a records file reached
// through a symbolic link lies beside the link's target, so that programs that name the file
// either way take turns.
#include "records/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close is seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = write(fd, bytes, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool LockExclusively(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The path the lock file goes beside: a symbolic link's target.
std::string Target(const std::string& path) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file's last byte ends a line: a crash or a power cut may leave a line without
// its end, or zero bytes where the file system had reserved room for data it never wrote.
bool EndsWithLineBreak(int fd, off_t size) {
    char last = '\n';
    return size == 0 || (pread(fd, &last, 1, size - 1) == 1 && last == '\n');
}

class Appender {
public:
    Appender(const std::string& path, std::string& error)
        : path_(path), lockPath_(Target(path) + ".lock"), error_(error) {}

    bool Append(const std::string& line) {
        Descriptor lock(open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!lock.valid() || !LockExclusively(lock.get())) {
            return Fail("cannot lock it", errno);
        }
        bool created = false;
        Descriptor file(OpenForAppending(created));
        struct stat status = {};
        if (!file.valid() || fstat(file.get(), &status) != 0) {
            return Fail("cannot open it", errno);
        }
        if (!S_ISREG(status.st_mode)) {
            return Fail("it is not a regular file", 0);
        }
        // A torn last piece becomes a line of its own, which a reader skips and names; the
        // new record starts on a line of its own.
        const std::string added =
            (EndsWithLineBreak(file.get(), status.st_size) ? "" : "\n") + line + "\n";
        if (!WriteAll(file.get(), added.data(), added.size())) {
            return Undo(file, status.st_size, created, "cannot write it");
        }
        // A full share often says so only when the data is flushed or the file closed.
        if (fdatasync(file.get()) != 0) {
            return Undo(file, status.st_size, created, "cannot flush it");
        }
        if (!file.Close()) {
            return Undo(file, status.st_size, created, "cannot close it");
        }
        if (created && !FlushFolder()) {
            return Fail("cannot flush its folder", errno);
        }
        return true;
    }

private:
    // Nothing of a line that did not reach the disk whole is left for the next record to
    // follow: the file is cut back to its old size, or removed when this append made it,
    // still under the lock.
    bool Undo(Descriptor& file, off_t size, bool created, const std::string& what) {
        const int reason = errno;
        bool undone = false;
        if (created) {
            undone = unlink(path_.c_str()) == 0;
        } else if (file.valid()) {
            undone = ftruncate(file.get(), size) == 0;
        } else {
            undone = truncate(path_.c_str(), size) == 0;
        }
        return Fail(undone ? what : what + ", and a part of the line stays", reason);
    }

    int OpenForAppending(bool& created) {
        const int fd = open(path_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT) {
            return fd;
        }
        created = true;
        return open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    }

    // A new file's name is only safe on the disk once its folder is.
    bool FlushFolder() {
        Descriptor folder(
            open(FolderOf(Target(path_)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        return folder.valid() && fsync(folder.get()) == 0;
    }

    bool Fail(const std::string& what, int reason) {
        error_ = "cannot write the record to '" + path_ + "': " + what;
        if (reason != 0) {
            error_ += std::string(" (") + std::strerror(reason) + ")";
        }
        return false;
    }

    const std::string path_;
    const std::string lockPath_;
    std::string& error_;
};

}  // namespace

bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error) {
    Appender appender(path, error);
    return appender.Append(line);
}

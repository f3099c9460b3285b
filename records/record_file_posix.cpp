// The append through flock, fsync and rename. A records file reached through a symbolic
// link is replaced where the link points, and the link stays.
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
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// Copies all of from to to; remembers whether the copy ended with a line break.
bool CopyAll(int from, int to, bool& endsWithLineBreak) {
    char block[64 * 1024];
    for (;;) {
        const ssize_t count = read(from, block, sizeof(block));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        endsWithLineBreak = block[count - 1] == '\n';
        if (!WriteAll(to, block, static_cast<size_t>(count))) {
            return false;
        }
    }
}

bool LockExclusively(int fd) {
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// The path the file is to be replaced at: a symbolic link's target.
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

class Appender {
public:
    Appender(const std::string& path, std::string& error)
        : path_(Target(path)), temporary_(path_ + ".tmp"), error_(error), shown_(path) {}

    bool Append(const std::string& line) {
        Descriptor lock(open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
        if (!lock.valid() || !LockExclusively(lock.get())) {
            return Fail("cannot lock it", errno);
        }
        Descriptor old(open(path_.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat status = {};
        if (!old.valid() && errno != ENOENT) {
            return Fail("cannot read it", errno);
        }
        if (old.valid() && fstat(old.get(), &status) != 0) {
            return Fail("cannot read it", errno);
        }
        if (old.valid() && !S_ISREG(status.st_mode)) {
            return Fail("it is not a regular file", 0);
        }
        if (!WriteTemporary(old, status, line)) {
            return FailAndRemoveTemporary("cannot write its new copy");
        }
        if (rename(temporary_.c_str(), path_.c_str()) != 0) {
            return FailAndRemoveTemporary("cannot replace it");
        }
        Descriptor folder(open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.valid() || fsync(folder.get()) != 0) {
            return Fail("cannot flush its folder", errno);
        }
        return true;
    }

private:
    bool WriteTemporary(const Descriptor& old, const struct stat& status, const std::string& line) {
        Descriptor copy(open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!copy.valid()) {
            return false;
        }
        if (old.valid() && fchmod(copy.get(), status.st_mode & 07777) != 0) {
            return false;
        }
        bool endsWithLineBreak = true;
        if (old.valid() && !CopyAll(old.get(), copy.get(), endsWithLineBreak)) {
            return false;
        }
        // A last line without its break (written by hand, say) keeps the new record apart.
        const std::string added = (endsWithLineBreak ? "" : "\n") + line + "\n";
        return WriteAll(copy.get(), added.data(), added.size()) && fsync(copy.get()) == 0 &&
               copy.Close();
    }

    bool Fail(const char* what, int reason) {
        error_ = "cannot write the record to '" + shown_ + "': " + what;
        if (reason != 0) {
            error_ += std::string(" (") + std::strerror(reason) + ")";
        }
        return false;
    }

    bool FailAndRemoveTemporary(const char* what) {
        const int reason = errno;
        unlink(temporary_.c_str());
        return Fail(what, reason);
    }

    const std::string path_;
    const std::string temporary_;
    std::string& error_;
    const std::string shown_;
};

}  // namespace

bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error) {
    Appender appender(path, error);
    return appender.Append(line);
}

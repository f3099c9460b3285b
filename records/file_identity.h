// Which file a path names, whatever its spelling: two paths name the same file when their
// identities are equal (a hard link, a symbolic link, "./a" beside "a", another letter case
// on Windows). Device and inode on POSIX, volume serial number and file index on Windows
// (file_identity_posix.cpp, file_identity_win32.cpp). Some network shares give every file the
// index 0; such a file is known by its full path instead, so that two of them are never taken
// for one. And a records file opened to be read: a regular file only, told by the same open
// file as its identity, so that what is read is what was identified.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    // The full path, in one letter case on Windows, when the system gives no index; else empty.
    std::string path;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index && path == other.path;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
    bool operator<(const FileIdentity& other) const {
        return std::tie(volume, index, path) < std::tie(other.volume, other.index, other.path);
    }
};

// False when no file is there or the system cannot tell. Paths are the system's narrow
// strings.
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// The identity of a file open as file, which path names (for a file known by its path).
bool IdentifyOpenFile(std::FILE* file, const std::string& path, FileIdentity& identity);

// The file at path opened for reading, without waiting for a writer or a device (a FIFO or a
// terminal named as records would keep the report waiting for ever), with its identity; null
// with the reason when it cannot be opened or is not a regular file ("is a folder", "is not a
// regular file").
std::FILE* OpenRegularFile(const std::string& path, FileIdentity& identity, std::string& reason);

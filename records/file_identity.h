// Which file a path names, whatever its spelling: two paths name the same file when their
// identities are equal (a hard link, a symbolic link, "./a" beside "a", another letter case
// on Windows). Device and inode on POSIX, volume serial number and file index on Windows
// (file_identity_posix.cpp, file_identity_win32.cpp).
#pragma once

#include <cstdint>
#include <string>

struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index;
    }
};

// False when no file is there or the system cannot tell. Paths are the system's narrow
// strings.
bool IdentifyFile(const std::string& path, FileIdentity& identity);

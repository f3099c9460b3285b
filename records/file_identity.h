// Which file a path names, whatever its spelling: two paths name the same file when their
// identities are equal (a hard link, a symbolic link, "./a" beside "a", another letter case
// on Windows). Device and inode on POSIX, volume serial number and file index on Windows
// (file_identity_posix.cpp, file_identity_win32.cpp). Some network shares give every file the
// index 0; such a file's identity is not known: it carries its full path, so that two records
// files of one name are never read as one, and its name, so that an output that may be it is
// refused (MayBeOneFile). And a records file opened to be read: a regular file only, asked
// before it is opened (a serial device is never opened) and told by the same open file as its
// identity, so that what is read is what was identified.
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
    // The path's last part in the same letter case, beside path; empty when the path is unknown
    // (a redirected standard output).
    std::string name;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index == other.index && path == other.path;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
    bool operator<(const FileIdentity& other) const {
        return std::tie(volume, index, path) < std::tie(other.volume, other.index, other.path);
    }
};

// Whether two identities may be one file: equal, or on one volume where either has no index
// and their names are equal. A file refused as an output on that ground only costs a rename; a
// records file written over is lost.
bool MayBeOneFile(const FileIdentity& a, const FileIdentity& b);

// The last part of a path, separators at its end left out ("" for none).
std::string FinalName(const std::string& path);

// Whether Windows opens the path as a device rather than a file: a name in the device
// namespace (\\.\), or a COM port's name as the last part, in any folder and with any
// extension (COM3, C:\bench\com3.jsonl). Such a path is refused before it is opened: opening
// a free port takes it from the slot that wants it.
bool NamesDevice(const std::string& path);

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

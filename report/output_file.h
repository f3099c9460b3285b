// A file a report writes, whole or not at all: the bytes go to a working file of a name of its
// own beside the target (FILE.XXXXXXXX.tmp), created for this report alone and never through a
// link, which is flushed to disk and moved over the target in one step only once every byte is
// written. A failed or killed report leaves any earlier file as it was and no part of a file
// under its name (a killed one may leave its working file); two reports writing one target at
// once each write their own, and the last one whole is the target. A target that is a link is
// written through to the file it names (POSIX; Windows refuses a link). The file replaced keeps
// its permission bits and, as far as the user may give them, its owner and group; a target
// that is no regular file (a folder, a FIFO, a device) is refused.
#pragma once

#include <cstdio>
#include <string>

#include "records/file_identity.h"

// The working file while it is written: its name, the open file and what it is, so that
// nothing but the file created is ever removed.
struct WorkingFile {
    std::string path;
    std::FILE* file = nullptr;
    FileIdentity identity;
};

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~OutputFile();

    // Creates the working file for target. Paths are the system's narrow strings.
    bool Open(const std::string& target, std::string& error);
    // A failed write is kept and told by Commit.
    void Write(const std::string& bytes);
    // The working file flushed, closed and moved over the target; false with the reason, and
    // nothing left.
    bool Commit(std::string& error);
    void Discard();

private:
    bool Fail(const std::string& reason, std::string& error);

    // As named, for messages.
    std::string target_;
    // The file the bytes take the place of: the target, or the file its link names.
    std::string place_;
    WorkingFile working_;
    int writeError_ = 0;
};

// bytes written to target whole or not at all, as OutputFile writes them.
bool WriteWholeFile(const std::string& target, const std::string& bytes, std::string& error);

// A name for a working file beside place, another at each call: place.XXXXXXXX.tmp.
std::string WorkingCandidate(const std::string& place);

// The platform's part (output_file_posix.cpp, output_file_win32.cpp); false with the
// system's reason or the target's fault in words. The file a target's bytes take the place of:
bool OutputPlace(const std::string& target, std::string& place, std::string& reason);
// A working file beside place, created new (never one there before, never through a link),
// with the permission bits (and owner and group as far as allowed) of the file at place when
// there is one:
bool CreateWorking(const std::string& place, WorkingFile& working, std::string& reason);
// The written bytes on the disk:
bool SyncToDisk(std::FILE* file, std::string& reason);
// The whole file moved over the target, replacing it in one step:
bool MoveOver(const std::string& from, const std::string& to, std::string& reason);
// The working file (closed) removed, only while its name is still the file created:
void RemoveWorking(const WorkingFile& working);

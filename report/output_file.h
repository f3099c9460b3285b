// A file a report writes, whole or not at all: the bytes go to FILE.tmp beside FILE, which is
// flushed to disk and moved over FILE in one step only once every byte is written. A failed
// or killed report leaves any earlier FILE as it was and no part of a file under its name
// (a killed one may leave FILE.tmp, which the next report writes over).
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A file neither committed nor discarded is discarded.
    ~OutputFile();

    // The name the bytes go to before they take the target's.
    static std::string WorkingName(const std::string& target);

    // Creates FILE.tmp, replacing one there. Paths are the system's narrow strings.
    bool Open(const std::string& target, std::string& error);
    // A failed write is kept and told by Commit.
    void Write(const std::string& bytes);
    // FILE.tmp flushed, closed and moved over FILE; false with the reason, and nothing left.
    bool Commit(std::string& error);
    void Discard();

private:
    bool Fail(const std::string& reason, std::string& error);

    std::string target_;
    std::FILE* file_ = nullptr;
    int writeError_ = 0;
};

// bytes written to target whole or not at all, as OutputFile writes them.
bool WriteWholeFile(const std::string& target, const std::string& bytes, std::string& error);

// The platform's part (output_file_posix.cpp, output_file_win32.cpp); false with the
// system's reason. The written bytes on the disk:
bool SyncToDisk(std::FILE* file, std::string& reason);
// The whole file moved over the target, replacing it in one step:
bool MoveOver(const std::string& from, const std::string& to, std::string& reason);

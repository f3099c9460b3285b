// Records files read line by line, each line told to visitors as a run or named as damaged.
// The files are streamed: what is held is one piece of a file and one line, at most
// kLongestRecordLine long (a longer line is damaged and passed over), whatever the files' size.
// One file is open at a time, however many are named; a file named again, in any spelling,
// is read once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "records/file_identity.h"
#include "records/record_line.h"

constexpr size_t kLongestRecordLine = 16 * 1024 * 1024;

struct LinePlace {
    const std::string& file;
    uint64_t line;  // from 1
};

class RecordVisitor {
public:
    virtual ~RecordVisitor() = default;
    virtual void Run(const RunFacts& run, const LinePlace& place) = 0;
    virtual void Damaged(const LinePlace& /*place*/, const std::string& /*damage*/) {}
    // A run whose day lies outside the dates asked for.
    virtual void OutsideDates(const LinePlace& /*place*/) {}
    // A file read to its end; lines counts its empty lines too.
    virtual void FileRead(const std::string& /*file*/, uint64_t /*lines*/) {}
    // A file named again: the same file as sameAs, named and read before; passed over.
    virtual void FileNamedAgain(const std::string& /*file*/, const std::string& /*sameAs*/) {}
};

// The days runs are taken from, by the UTC day of their start: YYYY-MM-DD, both included;
// an empty end leaves that side open.
struct DateRange {
    std::string since;
    std::string until;

    bool Holds(const std::string& start) const;
};

class RecordsFiles {
public:
    // Tries every file once (opened and closed again), and tells the files named again;
    // false with one line for each that cannot be opened or is not a regular file, which
    // would keep the report waiting ("cannot read 'FILE': reason").
    // Paths are the system's narrow strings.
    bool Open(const std::vector<std::string>& paths, std::string& error);
    // Reads the files in their order, each opened, read to its end and closed before the
    // next; false with the reason when one cannot be read to its end.
    bool Read(const DateRange& dates, const std::vector<RecordVisitor*>& visitors,
              std::string& error);

private:
    struct File {
        std::string path;
        FileIdentity identity;
        // The file named before that this one is; empty for a file of its own.
        std::string sameAs;
    };
    bool ReadFile(const File& file, const DateRange& dates,
                  const std::vector<RecordVisitor*>& visitors, std::string& error);

    std::vector<File> files_;
};

// Records as a CSV table for a spreadsheet, one row per run: UTF-8 with a byte-order mark,
// CR LF line ends, fields quoted as RFC 4180 says. The separator is the spreadsheet's list
// separator; with ';' (the list separator where the decimal mark is a comma, as on a Russian
// Windows) numbers take a decimal comma, with any other a decimal point. Times are UTC,
// 2026-12-16 06:50:20, which spreadsheets take as a date and time.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "records/record_reader.h"

constexpr char kDefaultCsvSeparator = ';';

class RecordsCsv : public RecordVisitor {
public:
    explicit RecordsCsv(char separator);
    RecordsCsv(const RecordsCsv&) = delete;
    RecordsCsv& operator=(const RecordsCsv&) = delete;
    ~RecordsCsv() override;

    // Creates the file (replacing one there) and writes the byte-order mark and the header.
    bool Open(const std::string& path, std::string& error);
    void Run(const RunFacts& run, const LinePlace& place) override;
    // False when the file could not be written whole; it is then removed.
    bool Close(std::string& error);
    // Closes and removes the file: a table left half made would pass for a whole one.
    void Discard();

private:
    void Field(const std::string& text);
    void EndRow();
    void Flush();

    const char separator_;
    const char decimalMark_;
    std::string path_;
    std::FILE* file_ = nullptr;
    std::string pending_;
    int writeError_ = 0;
};

// The CSV of every run in the records files, written to csvPath: what a bench's front end
// saves. False with a message for the operator when a records file cannot be read or the
// CSV cannot be written (no CSV is left then). Paths are the system's narrow strings.
bool WriteRecordsCsv(const std::vector<std::string>& recordFiles, const std::string& csvPath,
                     char separator, std::string& error);

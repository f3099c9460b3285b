// Records as a CSV table for a spreadsheet, one row per run: UTF-8 with a byte-order mark,
// CR LF line ends, fields quoted as RFC 4180 says. The separator is the spreadsheet's list
// separator and the decimal mark its own, each given: a Russian Windows splits at ';' and
// reads a decimal comma. Times are UTC, 2026-12-16 06:50:20, which spreadsheets take as a
// date and time. A text cell that a spreadsheet would take for a formula (beginning with =,
// +, -, @, a tab or CR: a records file on a shared folder is written by any PC) starts with
// a ' instead; numeric columns stay numbers. The table is written whole or not at all
// (OutputFile).
#pragma once

#include <string>
#include <vector>

#include "report/output_file.h"
#include "records/record_reader.h"

constexpr char kDefaultCsvSeparator = ';';

// The decimal mark that goes with a separator where the spreadsheet's locale is not known:
// a comma with ';' (the list separator where the decimal mark is a comma), else a point.
char DecimalMarkFor(char separator);

class RecordsCsv : public RecordVisitor {
public:
    RecordsCsv(char separator, char decimalMark);

    // Starts the file (FILE.tmp until it is whole) with the byte-order mark and the header.
    bool Open(const std::string& path, std::string& error);
    void Run(const RunFacts& run, const LinePlace& place) override;
    // False when the file could not be written whole; nothing is left of it then, and an
    // earlier file of the name stays as it was.
    bool Close(std::string& error);
    // Leaves nothing of the table: a table left half made would pass for a whole one.
    void Discard();

private:
    void Text(const std::string& text);
    void Number(const std::string& figure);
    void Field(const std::string& text, bool mayBeFormula);
    void EndRow();

    const char separator_;
    const char decimalMark_;
    OutputFile file_;
    std::string pending_;
};

// The CSV of every run in the records files, written to csvPath: what a bench's front end
// saves. False with a message for the operator when a records file cannot be read, csvPath
// is one of them, or the CSV cannot be written (no CSV is left then, and an earlier one
// stays as it was). Paths are the system's narrow strings.
bool WriteRecordsCsv(const std::vector<std::string>& recordFiles, const std::string& csvPath,
                     char separator, char decimalMark, std::string& error);

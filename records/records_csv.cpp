/*
 * Writes runs from the records as CSV rows. Open creates the file and puts the byte-order mark and
 * header into pending_; each Run visit appends one row; the buffer goes to the file once it holds
 * 64 KiB and again at Close. Each field is added with a separator after it, and EndRow turns the
 * row's last one into CR LF. The first failed write is kept in writeError_ and later writes are
 * skipped, so Close reports that failure and removes the file. WriteRecordsCsv drives this
 * sequence over the records files and discards the CSV when reading fails.
 */
#include "records/records_csv.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr size_t kFlushSize = 64 * 1024;

constexpr const char* kColumns[] = {
    "start_utc",    "end_utc",    "duration_seconds", "host",         "slot",         "port",
    "adapter",      "image",      "image_sha256",     "outcome",      "failure",      "stage",
    "prompts_seen", "bytes_sent", "adapter_gone",     "tool_version", "records_file", "line"};

// 2026-12-16T06:50:20.920Z as 2026-12-16 06:50:20; anything else as it is.
std::string SpreadsheetTime(const std::string& time) {
    // A time shorter than a date with hh:mm:ss, or with no 'T' after the date, passes unchanged.
    if (time.size() < 19 || time[10] != 'T') {
        return time;
    }
    // 2026-12-16T06:50:20.920Z keeps characters 0 to 9 and 11 to 18; the milliseconds and zone are
    // dropped.
    return time.substr(0, 10) + " " + time.substr(11, 8);
}

// With milliseconds, independent of any locale.
std::string Seconds(double seconds, char decimalMark) {
    const long long milliseconds = std::llround(seconds * 1000);
    std::string fraction = std::to_string(milliseconds % 1000);
    // Pads the fraction to three digits: 1.05 s is 1050 ms, fraction "50", written 1,050 with a
    // comma mark.
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(milliseconds / 1000) + decimalMark + fraction;
}

}  // namespace

RecordsCsv::RecordsCsv(char separator)
    : separator_(separator), decimalMark_(separator == ';' ? ',' : '.') {}

RecordsCsv::~RecordsCsv() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

bool RecordsCsv::Open(const std::string& path, std::string& error) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    // The mark opens the buffer, so it reaches the file ahead of the header at the first flush.
    pending_ = "\xEF\xBB\xBF";
    for (const char* column : kColumns) {
        Field(column);
    }
    EndRow();
    return true;
}

void RecordsCsv::Run(const RunFacts& run, const LinePlace& place) {
    Field(SpreadsheetTime(run.start));
    Field(SpreadsheetTime(run.end));
    Field(run.durationSeconds >= 0 ? Seconds(run.durationSeconds, decimalMark_) : "");
    Field(run.host);
    Field(run.slot > 0 ? std::to_string(run.slot) : "");
    Field(run.portName);
    Field(run.adapter);
    Field(run.imagePath);
    Field(run.imageSha256);
    Field(RecordedOutcomeName(run.outcome));
    Field(run.failure);
    Field(run.hasStage ? StageName(run.stage) : "");
    Field(std::to_string(run.promptsSeen));
    Field(std::to_string(run.bytesSent));
    Field(run.adapterGone ? "1" : "0");
    Field(run.toolVersion);
    Field(place.file);
    Field(std::to_string(place.line));
    EndRow();
    // Rows collect in memory and are written in blocks of at least 64 KiB, not row by row.
    if (pending_.size() >= kFlushSize) {
        Flush();
    }
}

// The row's last separator gives way to its line end.
void RecordsCsv::EndRow() {
    // Every row has fields, so pending_ ends with a separator here and back() is valid.
    pending_.back() = '\r';
    pending_ += '\n';
}

// The field and its separator; quoted, its quotes doubled, where it holds a separator, a
// quote or a line break.
void RecordsCsv::Field(const std::string& text) {
    // The trailing '\0' ends the set, because find_first_of reads it as a C string.
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    if (text.find_first_of(special) == std::string::npos) {
        pending_ += text;
    } else {
        pending_ += '"';
        for (char c : text) {
            pending_ += c;
            if (c == '"') {
                pending_ += '"';
            }
        }
        pending_ += '"';
    }
    pending_ += separator_;
}

void RecordsCsv::Flush() {
    // After one failure, no further write is tried, but the buffer is still cleared so it does not
    // keep growing.
    if (writeError_ == 0 &&
        std::fwrite(pending_.data(), 1, pending_.size(), file_) != pending_.size()) {
        // fwrite need not set errno, so EIO is reported when errno is zero.
        writeError_ = errno != 0 ? errno : EIO;
    }
    pending_.clear();
}

bool RecordsCsv::Close(std::string& error) {
    Flush();
    // fclose can fail while writing out stdio's own buffer, so its result counts as a write error
    // too.
    if (std::fclose(file_) != 0 && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    file_ = nullptr;
    if (writeError_ != 0) {
        error = "cannot write '" + path_ + "': " + std::strerror(writeError_);
        std::remove(path_.c_str());
        return false;
    }
    return true;
}

void RecordsCsv::Discard() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::remove(path_.c_str());
}

bool WriteRecordsCsv(const std::vector<std::string>& recordFiles, const std::string& csvPath,
                     char separator, std::string& error) {
    RecordsFiles files;
    RecordsCsv csv(separator);
    // If the records files cannot be opened, no CSV is created; the error holds whichever message
    // came first.
    if (!files.Open(recordFiles, error) || !csv.Open(csvPath, error)) {
        return false;
    }
    // The CSV is the only visitor, so each run read becomes one row.
    if (!files.Read(DateRange(), {&csv}, error)) {
        csv.Discard();
        return false;
    }
    return csv.Close(error);
}

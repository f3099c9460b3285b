/*
 * Writes one CSV row per run as RecordsFiles reads the records. RecordsCsv is the visitor: it
 * gathers rows in pending_ and hands them to an OutputFile in chunks. Open must come first,
 * writing the byte-order mark and the header. Each Run then appends fields through Text or Number,
 * each ending with the separator, and EndRow turns the last separator into CR LF. Close writes
 * what is left and commits the file, while Discard drops everything when reading fails.
 */
#include "report/records_csv.h"

#include <cmath>

#include "report/output_check.h"

namespace {

// Rows are gathered in memory up to this many bytes, so the file is written in chunks rather than
// one row at a time.
constexpr size_t kFlushSize = 64 * 1024;

constexpr const char* kColumns[] = {
    "start_utc",    "end_utc",    "duration_seconds", "host",         "slot",         "port",
    "adapter",      "image",      "image_sha256",     "outcome",      "failure",      "stage",
    "prompts_seen", "bytes_sent", "adapter_gone",     "tool_version", "records_file", "line"};

// 2026-12-16T06:50:20.920Z as 2026-12-16 06:50:20; anything else as it is.
std::string SpreadsheetTime(const std::string& time) {
    if (time.size() < 19 || time[10] != 'T') {
        return time;
    }
    return time.substr(0, 10) + " " + time.substr(11, 8);
}

// With milliseconds, independent of any locale; seconds are between 0 and a day, as the
// records' reader lets them through.
std::string Seconds(double seconds, char decimalMark) {
    // Rounds to whole milliseconds and then splits them. For example, 12.3456 s gives 12346 ms,
    // written "12", the mark, "346"; a remainder of 5 ms is padded to "005".
    const long long milliseconds = std::llround(seconds * 1000);
    std::string fraction = std::to_string(milliseconds % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return std::to_string(milliseconds / 1000) + decimalMark + fraction;
}

// What a spreadsheet reads as the start of a formula.
bool LooksLikeFormula(const std::string& text) {
    return !text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos;
}

}  // namespace

char DecimalMarkFor(char separator) {
    return separator == ';' ? ',' : '.';
}

RecordsCsv::RecordsCsv(char separator, char decimalMark)
    : separator_(separator), decimalMark_(decimalMark) {}

bool RecordsCsv::Open(const std::string& path, std::string& error) {
    if (!file_.Open(path, error)) {
        return false;
    }
    // pending_ starts with the byte-order mark so that it comes before the header in the file.
    pending_ = "\xEF\xBB\xBF";
    for (const char* column : kColumns) {
        Text(column);
    }
    EndRow();
    return true;
}

void RecordsCsv::Run(const RunFacts& run, const LinePlace& place) {
    Text(SpreadsheetTime(run.start));
    Text(SpreadsheetTime(run.end));
    // A negative duration and a slot of 0 or less both mean the value is missing, and are written
    // as empty cells.
    Number(run.durationSeconds >= 0 ? Seconds(run.durationSeconds, decimalMark_) : "");
    Text(run.host);
    Number(run.slot > 0 ? std::to_string(run.slot) : "");
    Text(run.portName);
    Text(run.adapter);
    Text(run.imagePath);
    Text(run.imageSha256);
    Text(RecordedOutcomeName(run.outcome));
    Text(run.failure);
    Text(run.hasStage ? StageName(run.stage) : "");
    Number(std::to_string(run.promptsSeen));
    Number(std::to_string(run.bytesSent));
    Number(run.adapterGone ? "1" : "0");
    Text(run.toolVersion);
    Text(place.file);
    Number(std::to_string(place.line));
    EndRow();
    // The check comes only after a whole row, so each chunk holds complete rows.
    if (pending_.size() >= kFlushSize) {
        file_.Write(pending_);
        pending_.clear();
    }
}

// The row's last separator gives way to its line end.
void RecordsCsv::EndRow() {
    // Field always leaves a separator last, so that character becomes CR and LF follows. For
    // example, "a;b;" becomes "a;b" CR LF.
    pending_.back() = '\r';
    pending_ += '\n';
}

void RecordsCsv::Text(const std::string& text) {
    Field(text, true);
}

void RecordsCsv::Number(const std::string& figure) {
    Field(figure, false);
}

// The field and its separator; a text that looks like a formula after a '; quoted, its
// quotes doubled, where it holds a separator, a quote or a line break.
void RecordsCsv::Field(const std::string& text, bool mayBeFormula) {
    // The ' is added before the quoting check, so a prefixed text is quoted by the same rules. The
    // array's closing '\0' makes it a C string for find_first_of, and a quote inside is doubled:
    // a"b becomes "a""b".
    const std::string cell = mayBeFormula && LooksLikeFormula(text) ? "'" + text : text;
    const char special[] = {separator_, '"', '\r', '\n', '\0'};
    if (cell.find_first_of(special) == std::string::npos) {
        pending_ += cell;
    } else {
        pending_ += '"';
        for (char c : cell) {
            pending_ += c;
            if (c == '"') {
                pending_ += '"';
            }
        }
        pending_ += '"';
    }
    pending_ += separator_;
}

bool RecordsCsv::Close(std::string& error) {
    // Rows still in memory are written before Commit, which decides whether the file is kept.
    file_.Write(pending_);
    pending_.clear();
    return file_.Commit(error);
}

void RecordsCsv::Discard() {
    pending_.clear();
    file_.Discard();
}

bool WriteRecordsCsv(const std::vector<std::string>& recordFiles, const std::string& csvPath,
                     char separator, char decimalMark, std::string& error) {
    RecordsFiles files;
    // Both checks run before the CSV is opened, so a file that cannot be read, or a csvPath that
    // is one of the inputs, leaves nothing written.
    if (!files.Open(recordFiles, error) || !OutputsApartFromInputs(recordFiles, {csvPath}, error)) {
        return false;
    }
    RecordsCsv csv(separator, decimalMark);
    if (!csv.Open(csvPath, error)) {
        return false;
    }
    // On a read failure the half-made table is discarded rather than closed.
    if (!files.Read(DateRange(), {&csv}, error)) {
        csv.Discard();
        return false;
    }
    return csv.Close(error);
}

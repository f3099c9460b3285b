#include "cli/report_main.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cli/report_text.h"
#include "console/console_text.h"
#include "console/terminal.h"
#include "records/file_identity.h"
#include "records/json_text.h"
#include "report/output_check.h"
#include "report/output_file.h"
#include "report/printable_text.h"
#include "report/records_csv.h"
#include "report/records_page.h"
#include "report/records_summary_json.h"

namespace {

constexpr int kExitDone = 0;
// The CSV, the page or the report itself could not be written.
constexpr int kExitNotWritten = 1;
constexpr int kExitUnreadable = 2;
// An output that is one of the records files read, or the file the report is printed to.
constexpr int kExitRefused = 2;
// Off a terminal, the width of a classic one.
constexpr int kPlainColumns = 80;

// One message line for each line of the error, with no control in it: a message names files
// and their names may hold anything.
void Complain(const std::string& error) {
    size_t from = 0;
    while (from <= error.size()) {
        const size_t to = std::min(error.find('\n', from), error.size());
        std::fprintf(stderr, "repairveld: %s\n",
                     PrintableLine(std::string_view(error).substr(from, to - from)).c_str());
        from = to + 1;
    }
}

// On a terminal one column less than its width: a console that wraps at its last column
// would otherwise leave an empty line after every full one.
int OutputColumns() {
    const int columns = IsTerminal(stdout) ? TerminalColumns(stdout) - 1 : 0;
    return columns > 0 ? columns : kPlainColumns;
}

// An output that is the file standard output goes to (--csv /dev/stdout > FILE) would take
// that file's place and the summary printed to it would be lost.
bool OutputsApartFromPrinted(const std::vector<std::string>& outputs, std::string& error) {
    FileIdentity printed;
    FileIdentity output;
    if (!IdentifyOpenFile(stdout, std::string(), printed)) {
        return true;
    }
    for (const std::string& name : outputs) {
        if (IdentifyFile(name, output) && MayBeOneFile(output, printed)) {
            error = "'" + name + "' is where the report is printed: it is not written over";
            return false;
        }
    }
    return true;
}

}  // namespace

int RunReport(const CommandLine& line) {
    const std::vector<std::string> paths(line.files.begin(), line.files.end());
    DateRange dates;
    dates.since = line.since != nullptr ? line.since : "";
    dates.until = line.until != nullptr ? line.until : "";
    std::string error;
    RecordsFiles files;
    if (!files.Open(paths, error)) {
        Complain(error);
        return kExitUnreadable;
    }
    std::vector<std::string> outputs;
    for (const char* output : {line.csv, line.html}) {
        if (output != nullptr) {
            outputs.push_back(output);
        }
    }
    if (!OutputsApartFromInputs(paths, outputs, error) ||
        !OutputsApartFromPrinted(outputs, error)) {
        Complain(error);
        return kExitRefused;
    }
    RecordsSummarizer summarizer(dates);
    std::vector<RecordVisitor*> visitors{&summarizer};
    std::unique_ptr<RecordsCsv> csv;
    if (line.csv != nullptr) {
        csv.reset(new RecordsCsv(line.csvSeparator, DecimalMarkFor(line.csvSeparator)));
        if (!csv->Open(line.csv, error)) {
            Complain(error);
            return kExitNotWritten;
        }
        visitors.push_back(csv.get());
    }
    if (!files.Read(dates, visitors, error)) {
        Complain(error);
        if (csv) {
            csv->Discard();
        }
        return kExitUnreadable;
    }
    int status = kExitDone;
    if (csv && !csv->Close(error)) {
        Complain(error);
        status = kExitNotWritten;
    }
    const RecordsSummary& summary = summarizer.Summary();
    // The page carries the very text --json prints.
    const std::string json =
        line.json || line.html != nullptr ? JsonText(RecordsSummaryJson(summary)) : std::string();
    if (line.html != nullptr && !WriteWholeFile(line.html, RecordsPage(summary, json), error)) {
        Complain(error);
        status = kExitNotWritten;
    }
    if (line.json) {
        std::printf("%s\n", json.c_str());
    } else {
        std::fputs(ReportText(summary, OutputColumns()).c_str(), stdout);
    }
    // A full disk or a pipe closed early: the report did not reach its reader.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain(std::string("cannot write the report: ") +
                 std::strerror(errno != 0 ? errno : EIO));
        status = kExitNotWritten;
    }
    return status;
}

// The bench's report of its records made away from the window's thread: the report of a big
// records file takes seconds, for which the window would not answer. The window asks for a
// form (the CSV table or the HTML page) and a file, goes on serving its messages, and is told
// from the job's thread once the file is written or why it is not. Also which form a file
// chosen in the save dialog gets, and where «Отчёт…» writes the page it opens.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

enum class ReportForm { Csv, Page };

// The save dialog's filters, in their order; the dialog numbers them from 1.
constexpr int kCsvFilter = 1;
constexpr int kPageFilter = 2;

// The form of a file chosen in the save dialog: the extension typed tells it (.csv, or .html
// and .htm, in any letter case); without one of those, the filter chosen does.
ReportForm ChosenReportForm(const std::string& path, int filterIndex);

// The page «Отчёт…» writes and opens: in `folder` (with its trailing separator), named for
// the records file and for its whole path, so that each bench's records have a page of their
// own that the next «Отчёт…» writes over instead of piling up pages.
std::string ReportPagePath(const std::string& folder, const std::string& recordsFile);

struct ReportRequest {
    ReportForm form = ReportForm::Csv;
    std::vector<std::string> recordFiles;
    std::string output;
    char separator = ';';    // the CSV's
    char decimalMark = ',';  // the CSV's
    bool open = false;       // the page is to be opened once written
};

// Writes the request's form of its records; false with a message for the operator.
bool WriteReport(const ReportRequest& request, std::string& error);

class ReportJob {
public:
    using Writer = std::function<bool(const ReportRequest&, std::string&)>;

    // Writes the report on a thread of its own, then calls done, from that thread.
    ReportJob(ReportRequest request, std::function<void()> done, Writer writer = WriteReport);
    // Waits for the thread: a report half written is never left behind.
    ~ReportJob();
    ReportJob(const ReportJob&) = delete;
    ReportJob& operator=(const ReportJob&) = delete;

    const ReportRequest& Request() const { return request_; }
    // Once done: whether the file was written, and else why not.
    bool Written(std::string& error);

private:
    const ReportRequest request_;
    std::mutex mutex_;
    bool written_ = false;
    std::string error_;
    std::function<void()> done_;
    std::thread thread_;
};

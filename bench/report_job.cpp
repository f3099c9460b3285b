/*
 * Picks a report's form and the path of its page, and writes the report on a worker thread that
 * ReportJob owns. The thread runs the writer, stores its result and message under the mutex, then
 * calls done. Written and the destructor join the thread before they read, so the result is read
 * only once it has been set.
 */
#include "bench/report_job.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "report/records_csv.h"
#include "report/records_page.h"

namespace {

// Enough of a records file's name to tell it; its whole path tells the rest.
constexpr size_t kMostNameBytes = 40;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        c = Lower(c);
    }
    return text;
}

std::string Extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder name, so the path has no extension:
    // "C:\a.b\rec" gives "".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return std::string();
    }
    return LowerAscii(path.substr(dot));
}

// FNV-1a over the path as Windows compares paths: letters in either case, either separator.
uint32_t PathHash(const std::string& path) {
    uint32_t hash = 2166136261u;
    for (char c : path) {
        // Case and separators are folded first, so C:/Rec.csv and c:\rec.csv hash alike and share
        // one page.
        const char same = c == '/' ? '\\' : Lower(c);
        hash = (hash ^ static_cast<unsigned char>(same)) * 16777619u;
    }
    return hash;
}

}  // namespace

ReportForm ChosenReportForm(const std::string& path, int filterIndex) {
    const std::string extension = Extension(path);
    if (extension == ".csv") {
        return ReportForm::Csv;
    }
    if (extension == ".html" || extension == ".htm") {
        return ReportForm::Page;
    }
    // With neither extension, the filter decides: any index other than the page's gives CSV.
    return filterIndex == kPageFilter ? ReportForm::Page : ReportForm::Csv;
}

std::string ReportPagePath(const std::string& folder, const std::string& recordsFile) {
    const size_t separator = recordsFile.find_last_of("\\/");
    std::string name =
        separator == std::string::npos ? recordsFile : recordsFile.substr(separator + 1);
    const size_t dot = name.find_last_of('.');
    // dot > 0 keeps whole a name that only starts with a dot, such as ".records".
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    if (name.size() > kMostNameBytes) {
        name.resize(kMostNameBytes);
    }
    char hash[16];
    // Eight hex digits of the path's hash give records files of the same name in different folders
    // pages of their own.
    std::snprintf(hash, sizeof(hash), "%08x", static_cast<unsigned>(PathHash(recordsFile)));
    return folder + "RepairVELDBench-" + name + "-" + hash + ".html";
}

bool WriteReport(const ReportRequest& request, std::string& error) {
    if (request.form == ReportForm::Page) {
        return WriteRecordsPage(request.recordFiles, request.output, error);
    }
    return WriteRecordsCsv(request.recordFiles, request.output, request.separator,
                           request.decimalMark, error);
}

ReportJob::ReportJob(ReportRequest request, std::function<void()> done, Writer writer)
    : request_(std::move(request)), done_(std::move(done)) {
    // The thread uses this, which holds because the destructor joins the thread before the members
    // go.
    thread_ = std::thread([this, writer = std::move(writer)] {
        std::string error;
        const bool written = writer(request_, error);
        {
            std::lock_guard<std::mutex> hold(mutex_);
            written_ = written;
            error_ = error;
        }
        done_();
    });
}

ReportJob::~ReportJob() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool ReportJob::Written(std::string& error) {
    if (thread_.joinable()) {
        thread_.join();
    }
    std::lock_guard<std::mutex> hold(mutex_);
    error = error_;
    return written_;
}

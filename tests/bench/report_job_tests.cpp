// The bench's report away from the window's thread: the form a file chosen in the save dialog
// gets, the page «Отчёт…» writes for each records file, and the job that writes it and tells.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "bench/report_job.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The extension typed wins over the filter; without a known one the filter tells.
TEST(ChosenReportForm, TheExtensionTypedThenTheFilter) {
    const struct {
        const char* path;
        int filter;
        ReportForm form;
    } cases[] = {
        {"C:\\out\\repairs.csv", kCsvFilter, ReportForm::Csv},
        {"C:\\out\\repairs.html", kCsvFilter, ReportForm::Page},
        {"C:\\out\\repairs.HTM", kCsvFilter, ReportForm::Page},
        {"C:\\out\\repairs.CSV", kPageFilter, ReportForm::Csv},
        {"C:\\out\\repairs", kPageFilter, ReportForm::Page},
        {"C:\\out\\repairs.txt", kPageFilter, ReportForm::Page},
        {"C:\\out\\repairs", kCsvFilter, ReportForm::Csv},
        {"C:\\out\\repairs", 3, ReportForm::Csv},                // «Все файлы»
        {"C:\\out.html\\repairs", kCsvFilter, ReportForm::Csv},  // a folder's dot
        {"C:\\out.html\\repairs", kPageFilter, ReportForm::Page},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChosenReportForm(c.path, c.filter), c.form) << c.path << " " << c.filter;
    }
}

// One page per records file, named for it, the same for its path in another spelling, and
// another for a records file of the same name elsewhere.
TEST(ReportPagePath, OnePagePerRecordsFile) {
    const std::string temp = "C:\\Temp\\";
    const std::string page = ReportPagePath(temp, "D:\\Bench\\records.jsonl");
    EXPECT_EQ(page.rfind("C:\\Temp\\RepairVELDBench-records-", 0), 0u) << page;
    EXPECT_EQ(page.substr(page.size() - 5), ".html");
    EXPECT_EQ(ReportPagePath(temp, "d:/bench/RECORDS.jsonl").substr(temp.size() + 24),
              page.substr(temp.size() + 24));
    EXPECT_NE(ReportPagePath(temp, "E:\\Bench\\records.jsonl"), page);
    const std::string longName(200, 'x');
    EXPECT_LT(ReportPagePath(temp, "D:\\" + longName + ".jsonl").size(), temp.size() + 80);
}

class ReportJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("repairveld-report-job-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        records_ = (folder_ / "records.jsonl").string();
        std::ofstream(records_).flush();
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Content(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static bool Await(const std::atomic<bool>& flag) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!flag && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
        return flag;
    }

    fs::path folder_;
    std::string records_;
};

// The report is written away from the window's thread, which hears of it from that thread
// and then reads whether it was written and why not.
TEST_F(ReportJobTest, WritesAwayFromTheCallerAndThenTells) {
    std::atomic<bool> done{false};
    std::thread::id wroteOn;
    std::thread::id toldOn;
    ReportRequest request;
    request.output = "page.html";
    ReportJob job(
        request,
        [&] {
            toldOn = std::this_thread::get_id();
            done = true;
        },
        [&](const ReportRequest& asked, std::string& error) {
            wroteOn = std::this_thread::get_id();
            error = "cannot write " + asked.output;
            return false;
        });
    ASSERT_TRUE(Await(done));
    std::string error;
    EXPECT_FALSE(job.Written(error));
    EXPECT_EQ(error, "cannot write page.html");
    EXPECT_EQ(wroteOn, toldOn);
    EXPECT_NE(toldOn, std::this_thread::get_id());
    EXPECT_EQ(job.Request().output, "page.html");
}

// Each form is the report's own: the page, the table; the records file is never written over.
TEST_F(ReportJobTest, WritesTheFormAsked) {
    ReportRequest request;
    request.recordFiles = {records_};
    request.form = ReportForm::Page;
    request.output = (folder_ / "report.html").string();
    std::string error;
    ASSERT_TRUE(WriteReport(request, error)) << error;
    EXPECT_EQ(Content(request.output).rfind("<!DOCTYPE html>", 0), 0u);

    request.form = ReportForm::Csv;
    request.output = (folder_ / "report.csv").string();
    ASSERT_TRUE(WriteReport(request, error)) << error;
    EXPECT_EQ(Content(request.output).rfind("\xEF\xBB\xBF", 0), 0u);

    for (ReportForm form : {ReportForm::Page, ReportForm::Csv}) {
        request.form = form;
        request.output = records_;
        EXPECT_FALSE(WriteReport(request, error));
        EXPECT_TRUE(Content(records_).empty());
    }
}

}  // namespace

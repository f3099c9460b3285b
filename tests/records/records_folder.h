// Records files for the tests of their reading and of the report: a folder of its own per
// test, records made as JSON, files read back whole, and a visitor that tells what it was
// told one line at a time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "records/record_reader.h"

namespace records_test {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline Json Record(const std::string& start, const char* outcome) {
    return Json{
        {"format", 1},       {"start", start},     {"end", start},       {"duration_seconds", 92.5},
        {"host", "bench-1"}, {"outcome", outcome}, {"failure", nullptr}, {"log", Json::array()}};
}

inline std::string Content(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class Collector : public RecordVisitor {
public:
    void Run(const RunFacts& run, const LinePlace& place) override {
        seen += std::to_string(place.line) + " run " + run.start.substr(0, 10) + "\n";
    }
    void Damaged(const LinePlace& place, const std::string& damage) override {
        seen += std::to_string(place.line) + " " + damage + "\n";
    }
    void OutsideDates(const LinePlace& place) override {
        seen += std::to_string(place.line) + " outside\n";
    }
    void FileRead(const std::string& file, uint64_t lines) override {
        seen += fs::path(file).filename().string() + " " + std::to_string(lines) + " lines\n";
    }
    std::string seen;
};

class RecordsReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("repairveld-read-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const char* name, const std::string& content) {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    fs::path folder_;
};

}  // namespace records_test

// What records say in figures: runs and outcomes in all, per day, bench, port and adapter;
// where the runs that did not repair their board stopped and why; how long repairs took per
// image. Only aggregates are kept: the summary grows with the distinct days, benches, ports,
// images and failure texts, and by 4 bytes per repair (its time, for the percentiles), never
// with the records' size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/record_reader.h"

struct OutcomeCounts {
    int64_t runs = 0;
    int64_t repaired = 0;
    int64_t failed = 0;
    int64_t notStarted = 0;
    int64_t notFinished = 0;

    void Add(RecordedOutcome outcome);
    // Repaired runs among those that reached the board (all but the runs not started);
    // negative when none did.
    double Yield() const;
};

struct PortKey {
    std::string host;
    std::string port;
    std::string adapter;
    bool operator<(const PortKey& other) const;
};

// Where a run that did not repair its board stopped, in the exchange's order.
struct StopPoint {
    bool started = false;  // the exchange began: stage and prompts tell how far it came
    RunStage stage = RunStage::FirstLoader;
    int prompts = 0;
    bool operator<(const StopPoint& other) const;
};

struct RepairTimes {
    std::string fileName;  // the image's file name as last recorded
    std::vector<float> seconds;
};

// A middle value and a high one of a set of times.
struct TimeFigures {
    double median = 0;
    double percentile95 = 0;
};

struct NamedDamage {
    std::string file;
    uint64_t line = 0;
    std::string damage;
};

struct FileTally {
    std::string file;
    uint64_t lines = 0;
    uint64_t runs = 0;
    uint64_t damaged = 0;
    uint64_t outsideDates = 0;
    // A file named again: the name it was read under; its figures stay 0.
    std::string sameAs;
};

constexpr size_t kNamedDamagedLines = 20;

struct RecordsSummary {
    DateRange dates;
    std::vector<FileTally> files;
    // The first run's start and the last run's end (its start when no end was recorded).
    std::string firstStart;
    std::string lastEnd;
    OutcomeCounts totals;
    std::map<std::string, OutcomeCounts> byDay;
    std::map<std::string, OutcomeCounts> byHost;
    std::map<PortKey, OutcomeCounts> byPort;
    std::map<StopPoint, int64_t> stops;
    // By failure text; runs that recorded none under an empty text.
    std::map<std::string, int64_t> failures;
    // By the image's SHA-256.
    std::map<std::string, RepairTimes> repairTimes;
    uint64_t damaged = 0;
    // The first kNamedDamagedLines of them.
    std::vector<NamedDamage> damagedLines;
    uint64_t outsideDates = 0;
};

class RecordsSummarizer : public RecordVisitor {
public:
    explicit RecordsSummarizer(const DateRange& dates) { summary_.dates = dates; }

    void Run(const RunFacts& run, const LinePlace& place) override;
    void Damaged(const LinePlace& place, const std::string& damage) override;
    void OutsideDates(const LinePlace& place) override;
    void FileRead(const std::string& file, uint64_t lines) override;
    void FileNamedAgain(const std::string& file, const std::string& sameAs) override;

    const RecordsSummary& Summary() const { return summary_; }

private:
    FileTally& Tally(const std::string& file);

    RecordsSummary summary_;
};

// The value below which the given fraction of the values lie, between the two nearest ranks
// as a spreadsheet's PERCENTILE.INC and MEDIAN take it; 0 for no values. Reorders them.
double Percentile(std::vector<float>& values, double fraction);
TimeFigures FiguresOf(std::vector<float> seconds);

// What records say in figures: runs and outcomes in all, per day (and hour), bench, port and
// adapter; where the runs that did not repair their board stopped and why; how long repairs
// took per image; the places of a bench that fail more often than the rest (suspects.h); the
// boards failed on a station's suspect slot, to be tried again.
// Only aggregates are kept: the summary grows with the distinct days, benches, ports, images
// and failure texts, and by 4 bytes per repair (its time, for the percentiles), never with
// the records' size.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "records/record_reader.h"
#include "report/suspects.h"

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
    // The bytes of its segments as last recorded; negative when no record said.
    int64_t segmentBytes = -1;
    std::vector<float> seconds;
};

// Times counted in bins of equal width from low on; the last bin also holds the times beyond.
struct TimeHistogram {
    double low = 0;
    double binWidth = 0;
    std::vector<int64_t> counts;
};

// A set of times in figures: its middle, a high value, its ends, and how they spread.
struct TimeFigures {
    double median = 0;
    double percentile95 = 0;
    double fastest = 0;
    double slowest = 0;
    TimeHistogram histogram;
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

// A board that failed on a station's slot whose cable or adapter was in doubt
// (RunFacts::slotSuspect): to be tried again on another slot. Records name no board: it is
// told by where its record stands, its bench, slot, port and start.
struct BoardToRetry {
    std::string file;
    uint64_t line = 0;
    std::string host;
    int64_t slot = 0;
    std::string port;
    std::string adapter;
    std::string start;
};

constexpr size_t kNamedDamagedLines = 20;
constexpr size_t kListedRetries = 100;
// Runs are told by the hour when they lie on this many days or fewer.
constexpr size_t kDaysByHour = 2;

struct RecordsSummary {
    DateRange dates;
    std::vector<FileTally> files;
    // The first run's start and the last run's end (its start when no end was recorded).
    std::string firstStart;
    std::string lastEnd;
    OutcomeCounts totals;
    std::map<std::string, OutcomeCounts> byDay;
    // By hour (2026-12-16T06) while the runs' days are at most kDaysByHour; empty beyond.
    std::map<std::string, OutcomeCounts> byHour;
    std::map<std::string, OutcomeCounts> byHost;
    std::map<PortKey, OutcomeCounts> byPort;
    // The places of a bench that fail more often than the rest of it, from the tallies.
    SuspectTallies tallies;
    std::vector<Suspect> suspects;
    std::map<StopPoint, int64_t> stops;
    // By failure text; runs that recorded none under an empty text.
    std::map<std::string, int64_t> failures;
    // By the image's SHA-256.
    std::map<std::string, RepairTimes> repairTimes;
    uint64_t damaged = 0;
    // The first kNamedDamagedLines of them.
    std::vector<NamedDamage> damagedLines;
    uint64_t outsideDates = 0;
    // The boards failed on a suspect slot, and the first kListedRetries of them.
    uint64_t toRetry = 0;
    std::vector<BoardToRetry> retries;
};

class RecordsSummarizer : public RecordVisitor {
public:
    explicit RecordsSummarizer(const DateRange& dates) { summary_.dates = dates; }

    void Run(const RunFacts& run, const LinePlace& place) override;
    void Damaged(const LinePlace& place, const std::string& damage) override;
    void OutsideDates(const LinePlace& place) override;
    void FileRead(const std::string& file, uint64_t lines) override;
    void FileNamedAgain(const std::string& file, const std::string& sameAs) override;

    // The summary of the runs visited so far, its suspects found.
    const RecordsSummary& Summary();

private:
    FileTally& Tally(const std::string& file);

    RecordsSummary summary_;
};

// The failure texts and their runs, the most frequent first (texts of as many runs in their
// order).
std::vector<std::pair<std::string, int64_t>> FailuresByRuns(const RecordsSummary& summary);

// The value below which the given fraction of the values lie, between the two nearest ranks
// as a spreadsheet's PERCENTILE.INC and MEDIAN take it; 0 for no values. Reorders them.
double Percentile(std::vector<float>& values, double fraction);
// The histogram spans the times from the fastest (or from floor, a time no repair can beat,
// when it is lower and not negative) to the 99th percentile, in at most kHistogramBins
// bins of a round width; the few slower ones fall in the last bin.
constexpr int kHistogramBins = 24;
TimeFigures FiguresOf(std::vector<float> seconds, double floor = -1);

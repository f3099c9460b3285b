/*
 * Builds a RecordsSummary as a record reader's visitor. Each run adds its outcome to the totals
 * and to the per-day, per-hour, per-bench and per-port counts. When the run did not repair its
 * board, it also records where it stopped and its failure text; when it did, it adds its time
 * under the image's hash. Damaged lines, out-of-range lines and file reads are counted against the
 * file being read, which Tally keeps as the last entry of files. Summary derives the suspects from
 * the tallies gathered so far. FiguresOf turns one image's times into figures and a histogram.
 */
#include "report/records_summary.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "report/suspect_run.h"

namespace {

// Takes the part after the last slash or backslash, so paths in either form give a bare name; a
// path with neither comes back whole.
std::string FileNameOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The round width (1, 2 or 5 times a power of ten) that covers the span in at most bins bins.
double RoundWidth(double span, int bins) {
    // least is the width each bin must have. Example: span 37 in 24 bins gives least ≈1.54 and
    // power of ten 1; step 1 falls short, so the width is 2 (24 bins of 2 cover 48). The 1e-9
    // tolerance lets an exact fit keep its step despite rounding.
    const double least = span / bins;
    double width = std::pow(10.0, std::floor(std::log10(least)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        if (width * step >= least * (1 - 1e-9)) {
            return width * step;
        }
    }
    return width * 10;
}

TimeHistogram HistogramOf(const std::vector<float>& seconds, double low, double high) {
    TimeHistogram histogram;
    // A span of nothing (one time, or all alike) still gets bins a tenth of a second wide.
    histogram.binWidth = RoundWidth(std::max(high - low, 0.1 * kHistogramBins), kHistogramBins);
    // Rounds low down to a multiple of the width: low 7.3 with width 2 gives 3.65, floored to 3,
    // so the bins start at 6.
    histogram.low = std::floor(low / histogram.binWidth + 1e-6) * histogram.binWidth;
    // The round start may lie a rounding above the only time (7 s starts at 70 × 0.1 s, a
    // hair above 7): the span is never less than nothing, and there is always a bin.
    const double span = std::max(std::max(high, low) - histogram.low, 0.0);
    // Example: low 6, high 44, width 2 gives span 38, so 19 + 1 = 20 bins; the clamp keeps the
    // count between 1 and kHistogramBins.
    const int bins =
        std::clamp(static_cast<int>(std::floor(span / histogram.binWidth)) + 1, 1, kHistogramBins);
    histogram.counts.assign(static_cast<size_t>(bins), 0);
    for (float time : seconds) {
        // A time on a bin's edge belongs to the bin it starts, whatever the rounding.
        const double bin = std::floor((time - histogram.low) / histogram.binWidth + 1e-6);
        // Times above high (the slowest percent) are clamped into the last bin, so every time is
        // counted exactly once.
        ++histogram.counts[static_cast<size_t>(std::clamp(bin, 0.0, bins - 1.0))];
    }
    return histogram;
}

}  // namespace

void OutcomeCounts::Add(RecordedOutcome outcome) {
    ++runs;
    switch (outcome) {
        case RecordedOutcome::Repaired:
            ++repaired;
            break;
        case RecordedOutcome::Failed:
            ++failed;
            break;
        case RecordedOutcome::NotStarted:
            ++notStarted;
            break;
        case RecordedOutcome::NotFinished:
            ++notFinished;
            break;
    }
}

double OutcomeCounts::Yield() const {
    // Not-finished runs count as reached, so they lower the yield. Example: 10 runs, 2 not
    // started, 6 repaired gives 6 / 8 = 0.75.
    const int64_t reached = runs - notStarted;
    return reached > 0 ? static_cast<double>(repaired) / static_cast<double>(reached) : -1;
}

bool PortKey::operator<(const PortKey& other) const {
    // Compares host, then port, then adapter, so a bench's ports sit together in byPort.
    return std::tie(host, port, adapter) < std::tie(other.host, other.port, other.adapter);
}

bool StopPoint::operator<(const StopPoint& other) const {
    // Stops where the exchange never began (started false) sort before all others.
    return std::make_tuple(started, stage, prompts) <
           std::make_tuple(other.started, other.stage, other.prompts);
}

void RecordsSummarizer::Run(const RunFacts& run, const LinePlace& place) {
    ++Tally(place.file).runs;
    // A run with no recorded end counts its start as its end for lastEnd.
    const std::string& end = run.end.empty() ? run.start : run.end;
    // Start and end are compared as text, just as the day and hour keys below are cut from the
    // text's first 10 and 13 characters.
    if (summary_.firstStart.empty() || run.start < summary_.firstStart) {
        summary_.firstStart = run.start;
    }
    if (end > summary_.lastEnd) {
        summary_.lastEnd = end;
    }
    summary_.totals.Add(run.outcome);
    summary_.byDay[run.start.substr(0, 10)].Add(run.outcome);
    // Hours are kept only while byDay holds at most kDaysByHour days. The first run on one more
    // day empties byHour, and since byDay never shrinks, every later run empties it again.
    if (summary_.byDay.size() <= kDaysByHour) {
        summary_.byHour[run.start.substr(0, 13)].Add(run.outcome);
    } else {
        summary_.byHour.clear();
    }
    summary_.byHost[run.host].Add(run.outcome);
    summary_.byPort[PortKey{run.host, run.portName, run.adapter}].Add(run.outcome);
    summary_.tallies.Add(SuspectRunOf(run));
    // Only failed runs on a suspect slot are boards to retry. toRetry counts every such run, but
    // the list keeps only the first kListedRetries in visiting order.
    if (run.slotSuspect && run.outcome == RecordedOutcome::Failed) {
        ++summary_.toRetry;
        if (summary_.retries.size() < kListedRetries) {
            summary_.retries.push_back(BoardToRetry{place.file, place.line, run.host, run.slot,
                                                    run.portName, run.adapter, run.start});
        }
    }
    if (run.outcome != RecordedOutcome::Repaired) {
        StopPoint stop;
        // Stage and prompts are set only when the exchange began, so all stops before it share one
        // key of stops.
        stop.started = run.hasStage;
        if (run.hasStage) {
            stop.stage = run.stage;
            stop.prompts = run.promptsSeen;
        }
        ++summary_.stops[stop];
        ++summary_.failures[run.failure];
    } else if (run.durationSeconds >= 0 && !run.imageSha256.empty()) {
        RepairTimes& times = summary_.repairTimes[run.imageSha256];
        // Each later run of the same image overwrites the file name. The segment size is
        // overwritten only when the run recorded one.
        times.fileName = FileNameOf(run.imagePath);
        if (run.imageSegmentBytes >= 0) {
            times.segmentBytes = run.imageSegmentBytes;
        }
        times.seconds.push_back(static_cast<float>(run.durationSeconds));
    }
}

const RecordsSummary& RecordsSummarizer::Summary() {
    // Suspects are derived afresh from the tallies on each call, so calling this mid-read gives
    // the suspects of the runs seen so far.
    summary_.suspects = FindSuspects(summary_.tallies);
    return summary_;
}

void RecordsSummarizer::Damaged(const LinePlace& place, const std::string& damage) {
    ++Tally(place.file).damaged;
    ++summary_.damaged;
    if (summary_.damagedLines.size() < kNamedDamagedLines) {
        summary_.damagedLines.push_back(NamedDamage{place.file, place.line, damage});
    }
}

void RecordsSummarizer::OutsideDates(const LinePlace& place) {
    ++Tally(place.file).outsideDates;
    ++summary_.outsideDates;
}

void RecordsSummarizer::FileRead(const std::string& file, uint64_t lines) {
    Tally(file).lines = lines;
}

void RecordsSummarizer::FileNamedAgain(const std::string& file, const std::string& sameAs) {
    // The repeated file gets its own entry with zero figures. Because Tally never reuses an entry
    // with sameAs set, a later read of that name gets a fresh entry.
    summary_.files.push_back(FileTally{file, 0, 0, 0, 0, sameAs});
}

// The file being read: the last one, unless it is a file named again.
FileTally& RecordsSummarizer::Tally(const std::string& file) {
    // Example: reading a, then b, then a again gives three entries, while successive calls for one
    // file share a single entry.
    if (summary_.files.empty() || summary_.files.back().file != file ||
        !summary_.files.back().sameAs.empty()) {
        summary_.files.push_back(FileTally{file, 0, 0, 0, 0, std::string()});
    }
    return summary_.files.back();
}

std::vector<std::pair<std::string, int64_t>> FailuresByRuns(const RecordsSummary& summary) {
    std::vector<std::pair<std::string, int64_t>> texts(summary.failures.begin(),
                                                       summary.failures.end());
    // The stable sort keeps texts with equal counts in the map's text order: {a:2, b:5, c:2}
    // becomes b, a, c.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return texts;
}

double Percentile(std::vector<float>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    // Example: 5 values at fraction 0.95 give rank 3.8. nth_element puts the 4th smallest at index
    // 3, the next value up is the least of those after it, and the result is low + 0.8 × (high −
    // low).
    const double rank = fraction * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(below),
                     values.end());
    const double low = values[below];
    // At the top rank (fraction 1, or a single value) there is no next value to interpolate
    // toward.
    if (below + 1 >= values.size()) {
        return low;
    }
    const double high =
        *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below) + 1, values.end());
    return low + (high - low) * (rank - static_cast<double>(below));
}

// The times are taken by value because Percentile reorders them.
TimeFigures FiguresOf(std::vector<float> seconds, double floor) {
    TimeFigures figures;
    if (seconds.empty()) {
        return figures;
    }
    figures.median = Percentile(seconds, 0.5);
    figures.percentile95 = Percentile(seconds, 0.95);
    // The histogram ends at the 99th percentile, so a few slow outliers do not stretch every bin.
    const double high = Percentile(seconds, 0.99);
    const auto ends = std::minmax_element(seconds.begin(), seconds.end());
    figures.fastest = *ends.first;
    figures.slowest = *ends.second;
    figures.histogram =
        HistogramOf(seconds, floor >= 0 ? std::min(floor, figures.fastest) : figures.fastest, high);
    return figures;
}

#include "report/records_summary.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

std::string FileNameOf(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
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
    const int64_t reached = runs - notStarted;
    return reached > 0 ? static_cast<double>(repaired) / static_cast<double>(reached) : -1;
}

bool PortKey::operator<(const PortKey& other) const {
    return std::tie(host, port, adapter) < std::tie(other.host, other.port, other.adapter);
}

bool StopPoint::operator<(const StopPoint& other) const {
    return std::make_tuple(started, stage, prompts) <
           std::make_tuple(other.started, other.stage, other.prompts);
}

void RecordsSummarizer::Run(const RunFacts& run, const LinePlace& place) {
    ++Tally(place.file).runs;
    const std::string& end = run.end.empty() ? run.start : run.end;
    if (summary_.firstStart.empty() || run.start < summary_.firstStart) {
        summary_.firstStart = run.start;
    }
    if (end > summary_.lastEnd) {
        summary_.lastEnd = end;
    }
    summary_.totals.Add(run.outcome);
    summary_.byDay[run.start.substr(0, 10)].Add(run.outcome);
    summary_.byHost[run.host].Add(run.outcome);
    summary_.byPort[PortKey{run.host, run.portName, run.adapter}].Add(run.outcome);
    if (run.outcome != RecordedOutcome::Repaired) {
        StopPoint stop;
        stop.started = run.hasStage;
        if (run.hasStage) {
            stop.stage = run.stage;
            stop.prompts = run.promptsSeen;
        }
        ++summary_.stops[stop];
        ++summary_.failures[run.failure];
    } else if (run.durationSeconds >= 0 && !run.imageSha256.empty()) {
        RepairTimes& times = summary_.repairTimes[run.imageSha256];
        times.fileName = FileNameOf(run.imagePath);
        times.seconds.push_back(static_cast<float>(run.durationSeconds));
    }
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
    summary_.files.push_back(FileTally{file, 0, 0, 0, 0, sameAs});
}

// The file being read: the last one, unless it is a file named again.
FileTally& RecordsSummarizer::Tally(const std::string& file) {
    if (summary_.files.empty() || summary_.files.back().file != file ||
        !summary_.files.back().sameAs.empty()) {
        summary_.files.push_back(FileTally{file, 0, 0, 0, 0, std::string()});
    }
    return summary_.files.back();
}

double Percentile(std::vector<float>& values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    const double rank = fraction * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(below),
                     values.end());
    const double low = values[below];
    if (below + 1 >= values.size()) {
        return low;
    }
    const double high =
        *std::min_element(values.begin() + static_cast<std::ptrdiff_t>(below) + 1, values.end());
    return low + (high - low) * (rank - static_cast<double>(below));
}

TimeFigures FiguresOf(std::vector<float> seconds) {
    TimeFigures figures;
    figures.median = Percentile(seconds, 0.5);
    figures.percentile95 = Percentile(seconds, 0.95);
    return figures;
}

#include "report/records_summary_json.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "report/line_floor.h"
#include "report/suspects_json.h"

namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& text) {
    return text.empty() ? Json() : Json(text);
}

// Milliseconds, as records give times.
double Seconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

Json CountsJson(const OutcomeCounts& counts, Json row = Json::object()) {
    row["runs"] = counts.runs;
    row["repaired"] = counts.repaired;
    row["failed"] = counts.failed;
    row["not_started"] = counts.notStarted;
    row["not_finished"] = counts.notFinished;
    const double yield = counts.Yield();
    row["yield"] = yield < 0 ? Json() : Json(std::round(yield * 10000) / 10000);
    return row;
}

template <typename Key>
Json RowsJson(const std::map<Key, OutcomeCounts>& rows, const char* keyName) {
    Json list = Json::array();
    for (const auto& row : rows) {
        Json first = Json::object();
        first[keyName] = row.first;
        list.push_back(CountsJson(row.second, first));
    }
    return list;
}

Json HistogramJson(const TimeHistogram& histogram) {
    return Json{{"from_seconds", Seconds(histogram.low)},
                {"bin_seconds", Seconds(histogram.binWidth)},
                {"counts", histogram.counts}};
}

}  // namespace

nlohmann::ordered_json RecordsSummaryJson(const RecordsSummary& summary) {
    Json json;
    Json files = Json::array();
    for (const FileTally& file : summary.files) {
        files.push_back(Json{{"file", file.file},
                             {"lines", file.lines},
                             {"runs", file.runs},
                             {"damaged", file.damaged},
                             {"outside_dates", file.outsideDates},
                             {"same_as", TextOrNull(file.sameAs)}});
    }
    json["files"] = files;
    json["since"] = TextOrNull(summary.dates.since);
    json["until"] = TextOrNull(summary.dates.until);
    json["first_start"] = TextOrNull(summary.firstStart);
    json["last_end"] = TextOrNull(summary.lastEnd);
    json["totals"] = CountsJson(summary.totals);
    json["by_day"] = RowsJson(summary.byDay, "day");
    json["by_hour"] = RowsJson(summary.byHour, "hour");
    json["by_host"] = RowsJson(summary.byHost, "host");

    Json ports = Json::array();
    for (const auto& port : summary.byPort) {
        ports.push_back(CountsJson(port.second, Json{{"host", port.first.host},
                                                     {"port", port.first.port},
                                                     {"adapter", port.first.adapter}}));
    }
    json["by_port"] = ports;
    json["suspects"] = SuspectsJson(summary.suspects);

    Json stops = Json::array();
    for (const auto& stop : summary.stops) {
        Json row = Json::object();
        row["stage"] = stop.first.started ? Json(StageName(stop.first.stage)) : Json();
        row["prompts_seen"] = stop.first.prompts;
        row["runs"] = stop.second;
        stops.push_back(row);
    }
    json["stops"] = stops;

    // The most frequent texts, so that texts with a board's garbage in them cannot swell it.
    std::vector<std::pair<std::string, int64_t>> texts(summary.failures.begin(),
                                                       summary.failures.end());
    std::stable_sort(texts.begin(), texts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    Json failures = Json::array();
    int64_t otherRuns = 0;
    for (size_t n = 0; n < texts.size(); ++n) {
        if (n < kListedFailureTexts) {
            failures.push_back(
                Json{{"failure", TextOrNull(texts[n].first)}, {"runs", texts[n].second}});
        } else {
            otherRuns += texts[n].second;
        }
    }
    json["failures"] = failures;
    json["failures_left_out"] = Json{
        {"texts", texts.size() - std::min(texts.size(), kListedFailureTexts)}, {"runs", otherRuns}};

    Json times = Json::array();
    for (const auto& image : summary.repairTimes) {
        const double floor = LineFloorSeconds(image.second.segmentBytes);
        const TimeFigures figures = FiguresOf(image.second.seconds, floor);
        times.push_back(Json{{"sha256", image.first},
                             {"file", image.second.fileName},
                             {"repairs", image.second.seconds.size()},
                             {"median_seconds", Seconds(figures.median)},
                             {"percentile95_seconds", Seconds(figures.percentile95)},
                             {"fastest_seconds", Seconds(figures.fastest)},
                             {"slowest_seconds", Seconds(figures.slowest)},
                             {"line_floor_seconds", floor < 0 ? Json() : Json(Seconds(floor))},
                             {"histogram", HistogramJson(figures.histogram)}});
    }
    json["repair_time"] = times;

    Json damaged = Json::array();
    for (const NamedDamage& line : summary.damagedLines) {
        damaged.push_back(Json{{"file", line.file}, {"line", line.line}, {"damage", line.damage}});
    }
    json["damaged"] = Json{{"lines", summary.damaged}, {"first", damaged}};
    json["outside_dates"] = summary.outsideDates;
    return json;
}

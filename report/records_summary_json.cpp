/*
 * Builds the ordered JSON object of a RecordsSummary, with keys in the order they are set. Every
 * counts row has the shape CountsJson gives, with the row's own key fields placed first. Empty
 * texts and negative "none" values are written as null. Each capped list has its full count beside
 * it, and failure texts past the cap are summed separately. Times are rounded to milliseconds, and
 * each image's figures are computed here from its times and line floor.
 */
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
    // An empty text means none was recorded, so it is written as null rather than "".
    return text.empty() ? Json() : Json(text);
}

// Milliseconds, as records give times.
double Seconds(double seconds) {
    // Rounds to three decimals: 1.23456 becomes 1.235.
    return std::round(seconds * 1000) / 1000;
}

// row is passed in with its key fields already set, so those keys come before the counts.
Json CountsJson(const OutcomeCounts& counts, Json row = Json::object()) {
    row["runs"] = counts.runs;
    row["repaired"] = counts.repaired;
    row["failed"] = counts.failed;
    row["not_started"] = counts.notStarted;
    row["not_finished"] = counts.notFinished;
    const double yield = counts.Yield();
    // The yield is rounded to four decimals (0.756789 becomes 0.7568). It is null when Yield is
    // negative, that is, when no run reached a board.
    row["yield"] = yield < 0 ? Json() : Json(std::round(yield * 10000) / 10000);
    return row;
}

template <typename Key>
Json RowsJson(const std::map<Key, OutcomeCounts>& rows, const char* keyName) {
    Json list = Json::array();
    // Rows follow the map's key order, so days and hours come out in text order.
    for (const auto& row : rows) {
        Json first = Json::object();
        first[keyName] = row.first;
        list.push_back(CountsJson(row.second, first));
    }
    return list;
}

Json HistogramJson(const TimeHistogram& histogram) {
    Json json = Json::object();
    json["from_seconds"] = Seconds(histogram.low);
    json["bin_seconds"] = Seconds(histogram.binWidth);
    json["counts"] = histogram.counts;
    return json;
}

}  // namespace

nlohmann::ordered_json RecordsSummaryJson(const RecordsSummary& summary) {
    Json json;
    Json files = Json::array();
    for (const FileTally& file : summary.files) {
        Json row = Json::object();
        row["file"] = file.file;
        row["lines"] = file.lines;
        row["runs"] = file.runs;
        row["damaged"] = file.damaged;
        row["outside_dates"] = file.outsideDates;
        row["same_as"] = TextOrNull(file.sameAs);
        files.push_back(std::move(row));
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
        Json row = Json::object();
        row["host"] = port.first.host;
        row["port"] = port.first.port;
        row["adapter"] = port.first.adapter;
        ports.push_back(CountsJson(port.second, std::move(row)));
    }
    json["by_port"] = ports;
    json["suspects"] = SuspectsJson(summary.suspects);
    Json retries = Json::array();
    for (const BoardToRetry& board : summary.retries) {
        Json row = Json::object();
        row["file"] = board.file;
        row["line"] = board.line;
        row["host"] = board.host;
        row["slot"] = board.slot;
        row["port"] = board.port;
        row["adapter"] = board.adapter;
        row["start"] = board.start;
        retries.push_back(std::move(row));
    }
    Json toRetry = Json::object();
    toRetry["runs"] = summary.toRetry;
    toRetry["first"] = std::move(retries);
    json["to_try_again"] = std::move(toRetry);

    Json stops = Json::array();
    for (const auto& stop : summary.stops) {
        Json row = Json::object();
        // The stage is null when the exchange never began; prompts_seen is then 0.
        row["stage"] = stop.first.started ? Json(StageName(stop.first.stage)) : Json();
        row["prompts_seen"] = stop.first.prompts;
        row["runs"] = stop.second;
        stops.push_back(row);
    }
    json["stops"] = stops;

    // The most frequent texts, so that texts with a board's garbage in them cannot swell it.
    const std::vector<std::pair<std::string, int64_t>> texts = FailuresByRuns(summary);
    Json failures = Json::array();
    int64_t otherRuns = 0;
    // Texts past kListedFailureTexts add only their runs to otherRuns. Example: 130 texts give 100
    // rows and 30 texts left out.
    for (size_t n = 0; n < texts.size(); ++n) {
        if (n < kListedFailureTexts) {
            Json row = Json::object();
            row["failure"] = TextOrNull(texts[n].first);
            row["runs"] = texts[n].second;
            failures.push_back(std::move(row));
        } else {
            otherRuns += texts[n].second;
        }
    }
    json["failures"] = failures;
    Json leftOut = Json::object();
    // The min keeps the unsigned subtraction from wrapping when fewer texts than the cap exist.
    leftOut["texts"] = texts.size() - std::min(texts.size(), kListedFailureTexts);
    leftOut["runs"] = otherRuns;
    json["failures_left_out"] = std::move(leftOut);

    Json times = Json::array();
    for (const auto& image : summary.repairTimes) {
        // A negative floor means none is known. It is written as null, and FiguresOf then starts
        // the histogram at the fastest time.
        const double floor = LineFloorSeconds(image.second.segmentBytes);
        const TimeFigures figures = FiguresOf(image.second.seconds, floor);
        Json row = Json::object();
        row["sha256"] = image.first;
        row["file"] = image.second.fileName;
        // This is the number of recorded times, which is at least 1, since an image entry is
        // created only when a time is pushed.
        row["repairs"] = image.second.seconds.size();
        row["median_seconds"] = Seconds(figures.median);
        row["percentile95_seconds"] = Seconds(figures.percentile95);
        row["fastest_seconds"] = Seconds(figures.fastest);
        row["slowest_seconds"] = Seconds(figures.slowest);
        row["line_floor_seconds"] = floor < 0 ? Json() : Json(Seconds(floor));
        row["histogram"] = HistogramJson(figures.histogram);
        times.push_back(std::move(row));
    }
    json["repair_time"] = times;

    Json damaged = Json::array();
    for (const NamedDamage& line : summary.damagedLines) {
        Json row = Json::object();
        row["file"] = line.file;
        row["line"] = line.line;
        row["damage"] = line.damage;
        damaged.push_back(std::move(row));
    }
    Json damage = Json::object();
    // lines counts every damaged line, while first names only the first kNamedDamagedLines.
    damage["lines"] = summary.damaged;
    damage["first"] = std::move(damaged);
    json["damaged"] = std::move(damage);
    json["outside_dates"] = summary.outsideDates;
    return json;
}

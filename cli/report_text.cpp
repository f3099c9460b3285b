/*
 * Builds the plain-text report of a records summary as one string, with each line cut or wrapped
 * to the given width. ReportText makes a Report, whose Text appends the sections in a fixed order
 * to one buffer: header, totals, the per-day, per-bench and per-port tables, suspects, boards to
 * retry, stop points, failure texts, repair times and damaged lines. Most sections add nothing
 * when they have no data, and each block that is printed starts with a blank line. Texts from the
 * records, such as hosts, ports and file names, pass through PrintableLine or OrUnknown before
 * they are shown.
 */
#include "cli/report_text.h"

#include <algorithm>
#include <cstdio>

#include "console/text_fit.h"
#include "console/text_table.h"
#include "observe/duration_text.h"
#include "report/printable_text.h"

namespace {

// The failure texts shown, the most frequent first; the rest are counted together.
constexpr size_t kShownFailureTexts = 10;

std::string Count(uint64_t count) {
    return std::to_string(count);
}

// The singular is used only for exactly 1: 0 files, 1 file, 2 files.
std::string Plural(uint64_t count, const char* one, const char* many) {
    return Count(count) + " " + (count == 1 ? one : many);
}

std::string YieldText(const OutcomeCounts& counts) {
    const double yield = counts.Yield();
    // A negative yield is shown as "-". Otherwise the fraction is printed as a percentage, so
    // 0.875 shows as 87.5%.
    if (yield < 0) {
        return "-";
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%.1f%%", yield * 100);
    return text;
}

// 2026-12-16T06:50:20.920Z as 2026-12-16 06:50.
std::string Minute(const std::string& time) {
    // Shorter text is returned as it is. The date is the first 10 characters and the time the 5
    // after the separator at index 10.
    return time.size() >= 16 ? time.substr(0, 10) + " " + time.substr(11, 5) : time;
}

// The text in lines of at most width columns, broken between words (a longer word is cut
// later, as every line is); lines after the first indented.
std::vector<std::string> Wrapped(const std::string& text, int width, int indent) {
    // Starts with one empty line, so an empty text still yields one line.
    std::vector<std::string> lines(1);
    int used = 0;
    bool wordsOnLine = false;
    size_t from = 0;
    while (from < text.size()) {
        const size_t space = std::min(text.find(' ', from), text.size());
        const std::string word = text.substr(from, space - from);
        const int length = DisplayColumns(word);
        // A new line starts only when the current one already holds a word, so a word wider than
        // the width sits alone. Width 10, "abc defgh ij": "abc defgh" uses 9, then 9+1+2 > 10
        // moves "ij" to an indented line.
        if (wordsOnLine && used + 1 + length > width) {
            lines.emplace_back(static_cast<size_t>(indent), ' ');
            used = indent;
            wordsOnLine = false;
        }
        lines.back() += (wordsOnLine ? " " : "") + word;
        used += (wordsOnLine ? 1 : 0) + length;
        wordsOnLine = true;
        // Two spaces in a row give an empty word, which still adds its joining space. After the
        // last word, from passes text.size() and the loop ends.
        from = space + 1;
    }
    return lines;
}

// Empty text becomes the placeholder as given; any other text is made printable.
std::string OrUnknown(const std::string& text, const char* unknown) {
    return text.empty() ? std::string(unknown) : PrintableLine(text);
}

TextTable CountsTable(const char* title) {
    // Shared by the per-day, per-bench and per-port tables, with columns in the same order as the
    // rows CountsRow builds.
    return TextTable({{title, 0},
                      {"runs", 0},
                      {"repaired", 0},
                      {"failed", 3},
                      {"not started", 1},
                      {"not finished", 2},
                      {"yield", 0}});
}

std::vector<std::string> CountsRow(const std::string& label, const OutcomeCounts& counts) {
    return {label,
            Count(counts.runs),
            Count(counts.repaired),
            Count(counts.failed),
            Count(counts.notStarted),
            Count(counts.notFinished),
            YieldText(counts)};
}

// A run that never started gets a fixed label. Otherwise the label is the stage name, then the
// prompt awaited next if PromptAfter gives one other than '\0', then how many of the 9 prompts
// were seen, e.g. "<stage>, before 'y' (4 of 9 prompts)".
std::string StopLabel(const StopPoint& stop) {
    if (!stop.started) {
        return "before the exchange";
    }
    std::string label = StageName(stop.stage);
    const char awaited = PromptAfter(stop.prompts);
    if (awaited != '\0') {
        label += std::string(", before '") + awaited + "'";
    }
    return label + " (" + Count(static_cast<uint64_t>(stop.prompts)) + " of 9 prompts)";
}

// Collects the report in text_ and holds a reference to the summary, which must outlive it. A
// second call to Text would append every section again.
class Report {
public:
    Report(const RecordsSummary& summary, int columns) : summary_(summary), columns_(columns) {}

    std::string Text() {
        Head();
        Totals();
        CountsBy("By day (UTC)", summary_.byDay, [](const std::string& day) { return day; });
        CountsBy("By bench", summary_.byHost,
                 [](const std::string& host) { return OrUnknown(host, "(no host)"); });
        CountsBy("By port and adapter", summary_.byPort, [](const PortKey& port) {
            return Joined({OrUnknown(port.host, "(no host)"), OrUnknown(port.port, "(no port)"),
                           PrintableLine(port.adapter)},
                          "  ");
        });
        Suspects();
        ToTryAgain();
        Stops();
        Failures();
        RepairTimes();
        Damaged();
        return text_;
    }

private:
    // Single lines are cut to the width here. Table lines come from TextTable::Lines, which is
    // given the width, and are added without a further cut.
    void Line(const std::string& line) { text_ += Cut(line, columns_) + "\n"; }
    void Gap() { text_ += "\n"; }
    void Table(const TextTable& table) {
        if (table.Empty()) {
            return;
        }
        Gap();
        for (const std::string& line : table.Lines(columns_)) {
            text_ += line + "\n";
        }
    }

    // Lines are summed over every file, but only files with an empty sameAs count as read.
    void Head() {
        uint64_t lines = 0;
        uint64_t read = 0;
        for (const FileTally& file : summary_.files) {
            lines += file.lines;
            read += file.sameAs.empty() ? 1 : 0;
        }
        // The damaged part is added only when at least one line was damaged.
        Line("Read " + Plural(read, "file", "files") + ", " + Plural(lines, "line", "lines") +
             ": " + Plural(summary_.totals.runs, "run", "runs") +
             (summary_.damaged > 0
                  ? ", " + Plural(summary_.damaged, "damaged line", "damaged lines")
                  : std::string()));
        for (const FileTally& file : summary_.files) {
            if (!file.sameAs.empty()) {
                Line("Passed over '" + PrintableLine(file.file) + "': the same file as '" +
                     PrintableLine(file.sameAs) + "', read once");
            }
        }
        const DateRange& dates = summary_.dates;
        // A side left open is shown as "...", so a since date alone gives "<since> to ...".
        if (!dates.since.empty() || !dates.until.empty()) {
            Line("Days asked for (UTC): " + (dates.since.empty() ? "..." : dates.since) + " to " +
                 (dates.until.empty() ? "..." : dates.until) + "; " +
                 Plural(summary_.outsideDates, "run", "runs") + " outside them left out");
        }
        // The period is shown only when some run was counted.
        if (summary_.totals.runs > 0) {
            Line("Period: " + Minute(summary_.firstStart) + " to " + Minute(summary_.lastEnd) +
                 " UTC");
        }
    }

    void Totals() {
        const OutcomeCounts& totals = summary_.totals;
        if (totals.runs == 0) {
            return;
        }
        Gap();
        const struct {
            const char* name;
            int64_t count;
        } rows[] = {{"Runs", totals.runs},
                    {"Repaired", totals.repaired},
                    {"Failed", totals.failed},
                    {"Not started", totals.notStarted},
                    {"Not finished", totals.notFinished}};
        // Names are padded to 13 columns, and counts are right-aligned to the width of the run
        // count: 120 runs gives a width of 3.
        const int width = DisplayColumns(Count(static_cast<uint64_t>(totals.runs)));
        for (const auto& row : rows) {
            Line(PaddedRight(row.name, 13) +
                 PaddedLeft(Count(static_cast<uint64_t>(row.count)), width));
        }
        // Runs that were not started are taken out of the base. 50 runs with 2 not started gives
        // "of the 48 runs". The clause is dropped when none reached a board.
        const int64_t reached = totals.runs - totals.notStarted;
        Line(PaddedRight("Yield", 13) + YieldText(totals) +
             (reached > 0 ? " of the " + Plural(static_cast<uint64_t>(reached), "run", "runs") +
                                " that reached a board"
                          : std::string()));
    }

    template <typename Key, typename LabelOf>
    void CountsBy(const char* title, const std::map<Key, OutcomeCounts>& rows, LabelOf labelOf) {
        // Rows follow the map's key order. Table prints the table only when TextTable does not
        // report it Empty.
        TextTable table = CountsTable(title);
        for (const auto& row : rows) {
            table.AddRow(CountsRow(labelOf(row.first), row.second));
        }
        Table(table);
    }

    // Each suspect's evidence in its own words, wrapped to the width.
    void Suspects() {
        // Unlike the other sections, this one always prints, saying "none" when the summary holds
        // no suspect.
        Gap();
        if (summary_.suspects.empty()) {
            Line("Suspects: none (exact test, p < 0.001, 10 runs or more)");
            return;
        }
        Line("Suspects (exact test, p < 0.001, 10 runs or more)");
        for (const Suspect& suspect : summary_.suspects) {
            char p[32];
            std::snprintf(p, sizeof(p), " (p = %.2g)", suspect.pValue);
            // A BenchFailsAlike suspect is printed without the "host: " prefix that the other
            // kinds get.
            const std::string place =
                suspect.kind == SuspectKind::BenchFailsAlike ? "" : suspect.host + ": ";
            for (const std::string& line :
                 Wrapped(PrintableLine(place + suspect.evidence) + p, columns_ - 2, 4)) {
                Line("  " + line);
            }
        }
    }

    // Boards failed on a slot whose cable or adapter was in doubt: most were likely good.
    void ToTryAgain() {
        if (summary_.toRetry == 0) {
            return;
        }
        Gap();
        Line("To try again on another slot (failed on a suspect slot): " + Count(summary_.toRetry));
        for (const BoardToRetry& board : summary_.retries) {
            Line("  " + Joined({PrintableLine(board.start), OrUnknown(board.host, "(no host)"),
                                "slot " + std::to_string(board.slot),
                                OrUnknown(board.port, "(no port)"), PrintableLine(board.adapter),
                                PrintableLine(board.file) + ":" + Count(board.line)},
                               "  "));
        }
        // toRetry counts every such board, but retries may list fewer. The difference is printed
        // as "and N more".
        if (summary_.toRetry > summary_.retries.size()) {
            Line("  and " + Count(summary_.toRetry - summary_.retries.size()) + " more");
        }
    }

    void Stops() {
        TextTable table({{"Where the runs not repaired stopped", 0}, {"runs", 0}});
        for (const auto& stop : summary_.stops) {
            table.AddRow({StopLabel(stop.first), Count(static_cast<uint64_t>(stop.second))});
        }
        Table(table);
    }

    void Failures() {
        // The first kShownFailureTexts entries of FailuresByRuns get rows in its order, and the
        // rest are folded into one row with their run counts summed. With 13 texts: 10 rows plus
        // "3 other reasons".
        const std::vector<std::pair<std::string, int64_t>> texts = FailuresByRuns(summary_);
        TextTable table({{"Failure text", 0}, {"runs", 0}});
        int64_t otherRuns = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (i < kShownFailureTexts) {
                table.AddRow({OrUnknown(texts[i].first, "(no reason recorded)"),
                              Count(static_cast<uint64_t>(texts[i].second))});
            } else {
                otherRuns += texts[i].second;
            }
        }
        if (texts.size() > kShownFailureTexts) {
            table.AddRow(
                {Plural(texts.size() - kShownFailureTexts, "other reason", "other reasons"),
                 Count(static_cast<uint64_t>(otherRuns))});
        }
        Table(table);
    }

    void RepairTimes() {
        TextTable table(
            {{"Repair time by image", 0}, {"repairs", 0}, {"median", 0}, {"95th pct", 0}});
        for (const auto& image : summary_.repairTimes) {
            // Each image row shows the first 12 characters of its key with its file name, the
            // number of timed repairs, and the median and 95th percentile from FiguresOf.
            const TimeFigures figures = FiguresOf(image.second.seconds);
            table.AddRow({PrintableLine(image.first.substr(0, 12)) + "  " +
                              PrintableLine(image.second.fileName),
                          Count(image.second.seconds.size()), Duration(figures.median),
                          Duration(figures.percentile95)});
        }
        Table(table);
    }

    void Damaged() {
        if (summary_.damaged == 0) {
            return;
        }
        Gap();
        Line("Damaged lines, passed over: " + Count(summary_.damaged));
        for (const NamedDamage& line : summary_.damagedLines) {
            Line("  " + PrintableLine(line.file) + ":" + Count(line.line) + "  " + line.damage);
        }
        // damagedLines may hold fewer entries than damaged counts; the rest are reported as "and N
        // more".
        if (summary_.damaged > summary_.damagedLines.size()) {
            Line("  and " + Count(summary_.damaged - summary_.damagedLines.size()) + " more");
        }
    }

    const RecordsSummary& summary_;
    const int columns_;
    std::string text_;
};

}  // namespace

// A fresh Report for each call, so its buffer starts empty.
std::string ReportText(const RecordsSummary& summary, int columns) {
    Report report(summary, columns);
    return report.Text();
}

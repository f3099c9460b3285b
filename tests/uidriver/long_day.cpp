#include "tests/uidriver/long_day.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tests/uidriver/process_counts.h"

namespace {

// What a count may exceed its reading after the settled repair by, on any later one. For the
// main window that is the first: it has already shown both message boxes and loaded what the
// program keeps for good; a leak of one object a repair still shows within the short day of
// five repairs.
//  - handles: a handle of the system's own, e.g. a thread of Wine's services starting or
//    ending while the counts are read; the run's own handles (port, events, worker thread)
//    are all released before its button comes back.
//  - GDI objects: none; a repair draws with what the window made when it opened.
//  - USER objects: none; every message box is destroyed once closed.
constexpr DWORD kHandleTolerance = 1;
constexpr DWORD kGdiTolerance = 0;
constexpr DWORD kUserTolerance = 0;

// Readings a little apart; the smallest of each count is kept, so that an object on its way
// out (a closing box, an ending thread) does not count as growth.
constexpr int kReadings = 5;
constexpr DWORD kReadingGapMs = 100;

struct DayRow {
    int repair;  // 0: the window before the first repair
    const char* outcome;
    ProcessCounts counts;
};

void KeepSmaller(ObjectCount* kept, const ObjectCount& read) {
    if (!read.known) {
        return;
    }
    if (!kept->known || read.value < kept->value) {
        *kept = read;
    }
}

ProcessCounts SettledCounts(ProcessCounter& counter) {
    ProcessCounts smallest;
    for (int i = 0; i < kReadings; ++i) {
        if (i > 0) {
            Sleep(kReadingGapMs);
        }
        const ProcessCounts read = counter.Read();
        KeepSmaller(&smallest.handles, read.handles);
        KeepSmaller(&smallest.gdi, read.gdi);
        KeepSmaller(&smallest.user, read.user);
    }
    return smallest;
}

std::string Cell(const ObjectCount& count) {
    return count.known ? std::to_string(count.value) : std::string("n/a");
}

void PrintTable(const std::vector<DayRow>& rows, const CountSources& sources) {
    std::printf("uidriver: counts (handles: %s; GDI objects: %s; USER objects: %s)\n",
                Utf8(sources.handles).c_str(), Utf8(sources.gdi).c_str(),
                Utf8(sources.user).c_str());
    std::printf("| repair | outcome | handles | GDI objects | USER objects |\n");
    std::printf("|---:|---|---:|---:|---:|\n");
    for (const DayRow& row : rows) {
        std::printf("| %s | %s | %s | %s | %s |\n",
                    row.repair == 0 ? "window open" : std::to_string(row.repair).c_str(),
                    row.outcome, Cell(row.counts.handles).c_str(), Cell(row.counts.gdi).c_str(),
                    Cell(row.counts.user).c_str());
    }
    std::fflush(stdout);
}

// Every reading from repair `settled` on within `tolerance` of that repair's. Only the GDI
// table may be out of reach: under an emulator another process's memory cannot be read.
void CheckFlat(const std::vector<DayRow>& rows, size_t settled, ObjectCount ProcessCounts::*which,
               const std::wstring& name, const std::wstring& source, DWORD tolerance,
               bool may_be_unknown, OperatorReport& report) {
    const ObjectCount& first = rows[settled].counts.*which;
    if (!first.known) {
        if (may_be_unknown) {
            report.Note(name + L" not counted: " + source);
        } else {
            report.Check(false, name + L" are counted", source);
        }
        return;
    }
    bool flat = true;
    std::wstring seen;
    for (size_t i = settled; i < rows.size(); ++i) {
        const ObjectCount& count = rows[i].counts.*which;
        flat = flat && count.known && count.value <= first.value + tolerance;
        seen += L" " + (count.known ? std::to_wstring(count.value) : std::wstring(L"n/a"));
    }
    report.Check(flat,
                 name + L" stay within " + std::to_wstring(tolerance) + L" of repair " +
                     std::to_wstring(settled) + L"'s " + std::to_wstring(first.value) + L" (" +
                     source + L")",
                 seen);
}

}  // namespace

bool PlayLongDay(DWORD process_id, int repairs, int failing_every, int settled,
                 const std::function<bool(int number, bool fails)>& repair_in_turn,
                 OperatorReport& report) {
    ProcessCounter counter(process_id);
    if (!report.Check(counter.Opened(), L"the program can be queried for its counts")) {
        return false;
    }
    std::vector<DayRow> rows;
    rows.push_back({0, "", SettledCounts(counter)});
    for (int repair = 1; repair <= repairs; ++repair) {
        const bool fails = failing_every > 0 && repair % failing_every == 0;
        if (!repair_in_turn(repair, fails)) {
            PrintTable(rows, counter.Sources());
            return false;
        }
        rows.push_back({repair, fails ? "failed" : "repaired", SettledCounts(counter)});
    }
    PrintTable(rows, counter.Sources());
    const CountSources& sources = counter.Sources();
    const size_t from = static_cast<size_t>(settled);
    CheckFlat(rows, from, &ProcessCounts::handles, L"handles", sources.handles, kHandleTolerance,
              false, report);
    CheckFlat(rows, from, &ProcessCounts::gdi, L"GDI objects", sources.gdi, kGdiTolerance, true,
              report);
    CheckFlat(rows, from, &ProcessCounts::user, L"USER objects", sources.user, kUserTolerance,
              false, report);
    return true;
}

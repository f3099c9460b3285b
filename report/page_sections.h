// The sections of the report page, each written onto the page from the summary, in the page's
// order from the top. Texts of the records are escaped; a list longer than a section draws is
// cut to its most telling part and the section says so, so that the page stays small
// whatever the records.
#pragma once

#include "report/html_text.h"
#include "report/records_summary.h"

// Days drawn (the latest), failure texts, images, benches and a bench's ports or adapters.
constexpr size_t kDrawnPeriods = 62;
constexpr size_t kDrawnFailureTexts = 12;
constexpr size_t kDrawnImages = 6;
constexpr size_t kDrawnBenches = 20;
constexpr size_t kDrawnPlaces = 16;

// The period, benches and files read; runs, repaired, failed, not finished and the yield.
void HeadSection(const RecordsSummary& summary, Html& html);
// Runs per day (per hour over two days or less), stacked by outcome, with the yield.
void RunsOverTimeSection(const RecordsSummary& summary, Html& html);
// Where the runs not repaired stopped, in the exchange's order, and their failure texts.
void StopsSection(const RecordsSummary& summary, Html& html);
// Per image, how repair times spread beside the line's floor.
void RepairTimesSection(const RecordsSummary& summary, Html& html);
// Per bench, one cell per port and per USB adapter with its runs and yield, the suspects
// marked.
void PlacesSection(const RecordsSummary& summary, Html& html);
// The suspect ports, adapters and benches, each with its evidence in words.
void SuspectsSection(const RecordsSummary& summary, Html& html);
// The boards failed on a station's suspect slot, to be tried again on another slot.
void ToTryAgainSection(const RecordsSummary& summary, Html& html);
// Damaged lines, named by file and line.
void DamagedSection(const RecordsSummary& summary, Html& html);

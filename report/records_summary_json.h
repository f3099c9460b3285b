// The summary of records as one JSON object, for scripts: the same figures as the text.
// Described in the README.
#pragma once

#include <nlohmann/json.hpp>

#include "report/records_summary.h"

// The failure texts listed, the most frequent first; the rest are counted together.
constexpr size_t kListedFailureTexts = 100;

nlohmann::ordered_json RecordsSummaryJson(const RecordsSummary& summary);

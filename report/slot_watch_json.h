// A suspect slot's evidence as JSON, for the "evidence" of the slot_suspect event:
// {"rule":"in_a_row"|"exact_test","runs","failed","rest_runs","rest_failed","p_value","stops",
// "words"}, p_value null for failures in a row, stops as the report's suspects give them.
#pragma once

#include <nlohmann/json.hpp>

#include "report/slot_watch.h"

nlohmann::ordered_json SlotEvidenceJson(const SlotEvidence& evidence);

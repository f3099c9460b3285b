// The suspects as JSON, for the report's --json: a port or an adapter as
// {"host","port","adapter","runs","failed","rest_runs","rest_failed","p_value","stops"}, an
// image as {"host","image","sha256",...} and a bench failing alike as
// {"host","fails_alike":true,...,"image","sha256"}, the image that stands out or nulls. "stops"
// lists where the failures stopped in the exchange's order, as the summary's stops do:
// [{"prompts_seen":1,"runs":21}], prompts_seen null for a run that ended before the exchange.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "report/suspects.h"

nlohmann::ordered_json SuspectJson(const Suspect& suspect);
nlohmann::ordered_json SuspectsJson(const std::vector<Suspect>& suspects);
nlohmann::ordered_json StopsJson(const StopTally& stops);

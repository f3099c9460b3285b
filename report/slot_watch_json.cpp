/*
 * Turns a slot's evidence into a JSON object whose keys keep the order they are set in, one key
 * per evidence field.
 */
#include "report/slot_watch_json.h"

#include "report/suspects_json.h"

nlohmann::ordered_json SlotEvidenceJson(const SlotEvidence& evidence) {
    using Json = nlohmann::ordered_json;
    Json json = Json::object();
    json["rule"] = evidence.rule == SlotRule::FailuresInRow ? "in_a_row" : "exact_test";
    json["runs"] = evidence.runs;
    json["failed"] = evidence.failed;
    json["rest_runs"] = evidence.restRuns;
    json["rest_failed"] = evidence.restFailed;
    // A missing p-value is written as JSON null.
    json["p_value"] = evidence.pValue ? Json(*evidence.pValue) : Json();
    json["stops"] = StopsJson(evidence.stops);
    json["words"] = evidence.words;
    return json;
}

/*
 * Turns the report's suspects into JSON with keys in insertion order, so the order of the
 * assignments below is the order in the output. SuspectsJson maps each suspect through
 * SuspectJson. SuspectJson writes the host, then the fields that identify the suspect by its kind,
 * then the shared run figures through Figures. Figures in turn calls StopsJson for the stop list.
 */
#include "report/suspects_json.h"

namespace {

using Json = nlohmann::ordered_json;

Json TextOrNull(const std::string& text) {
    // Empty text becomes null rather than "", so a bench failing alike with no image that stands
    // out shows null image and sha256.
    return text.empty() ? Json() : Json(text);
}

void Figures(const Suspect& suspect, Json& json) {
    json["runs"] = suspect.runs;
    json["failed"] = suspect.failed;
    json["rest_runs"] = suspect.restRuns;
    json["rest_failed"] = suspect.restFailed;
    json["p_value"] = suspect.pValue;
    json["stops"] = StopsJson(suspect.stops);
}

}  // namespace

nlohmann::ordered_json StopsJson(const StopTally& stops) {
    Json list = Json::array();
    for (int place = 0; place < kStopPlaces; ++place) {
        // Places where no failed run stopped are left out, so the list keeps only stops that
        // happened, in place order.
        if (stops.failed[place] == 0) {
            continue;
        }
        const RunStop stop = StopAtPlace(place);
        Json row = Json::object();
        // A stop before the exchange began has no prompt count, so it is written as null.
        row["prompts_seen"] = stop.exchangeBegan ? Json(stop.promptsSeen) : Json();
        row["runs"] = stops.failed[place];
        list.push_back(row);
    }
    return list;
}

nlohmann::ordered_json SuspectJson(const Suspect& suspect) {
    Json json = Json::object();
    json["host"] = suspect.host;
    switch (suspect.kind) {
        case SuspectKind::Port:
        case SuspectKind::Adapter:
            json["port"] = suspect.port;
            json["adapter"] = suspect.adapter;
            Figures(suspect, json);
            break;
        case SuspectKind::Image:
            json["image"] = suspect.image;
            json["sha256"] = suspect.sha256;
            Figures(suspect, json);
            break;
        case SuspectKind::BenchFailsAlike:
            json["fails_alike"] = true;
            Figures(suspect, json);
            // Unlike the Image kind, the image fields come after the figures here.
            json["image"] = TextOrNull(suspect.image);
            json["sha256"] = TextOrNull(suspect.sha256);
            break;
    }
    return json;
}

nlohmann::ordered_json SuspectsJson(const std::vector<Suspect>& suspects) {
    Json list = Json::array();
    for (const Suspect& suspect : suspects) {
        list.push_back(SuspectJson(suspect));
    }
    return list;
}

// The rule of suspects.h over the tallies, and the evidence in words.
#include "report/suspects.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

#include "report/exact_test.h"
#include "report/failure_words.h"

namespace {

// Subtracts a part's runs and failures from the whole through SaturatingAdd, giving the rest a
// place is tested against: 900 runs with 53 failed, minus a port's 30 with 21 failed, leaves 870
// with 32 failed.
RunTally Minus(const RunTally& all, const RunTally& part) {
    // part is possible: its counts are not negative, and so cannot overflow when negated.
    RunTally rest;
    rest.runs = SaturatingAdd(all.runs, -part.runs);
    rest.failed = SaturatingAdd(all.failed, -part.failed);
    return rest;
}

// Over a bench's ports this is the bench's counted runs, since Add puts each counted run on
// exactly one port.
template <typename Tally>
RunTally Sum(const TalliesByName<Tally>& tallies) {
    RunTally sum;
    for (const auto& entry : tallies) {
        sum.Add(entry.second.runs);
    }
    return sum;
}

// The exact test's p when the place has enough runs and stands above the rest; none when
// it does not or its counts are impossible.
std::optional<double> StandsAbove(const RunTally& place, const RunTally& rest) {
    // The test runs only on a possible tally with at least kSuspectRuns (10) counted runs.
    if (!place.Possible() || place.runs < kSuspectRuns) {
        return std::nullopt;
    }
    const std::optional<double> p =
        ExcessFailureP(place.failed, place.runs, rest.failed, rest.runs);
    // A p the test could not give, or one at or above kSuspectP (0.001), makes no suspect.
    return p && *p < kSuspectP ? p : std::nullopt;
}

// The names most runs first, then by name, joined by ", "; empty names left out.
std::string MostRunsFirst(const TalliesByName<int64_t>& runs) {
    std::vector<std::pair<int64_t, std::string>> names;
    for (const auto& entry : runs) {
        if (!entry.first.empty()) {
            // The count is negated so that the ascending sort puts most runs first and breaks ties
            // by name: COM3 with 5 runs and COM1 with 2 give "COM3, COM1".
            names.emplace_back(-entry.second, entry.first);
        }
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const auto& name : names) {
        joined += (joined.empty() ? "" : ", ") + name.second;
    }
    return joined;
}

// Builds "failures of runs, <rest> failed of rest runs" and appends where the failures stopped
// when StopsInWords gives anything.
std::string Figures(const Suspect& suspect, const char* rest) {
    std::string words = FailuresCount(suspect.failed) + u8" из " + std::to_string(suspect.runs) +
                        ", " + rest + " " + std::to_string(suspect.restFailed) + u8" из " +
                        std::to_string(suspect.restRuns);
    const std::string stops = StopsInWords(suspect.stops);
    return stops.empty() ? words : words + "; " + stops;
}

Suspect PlaceSuspect(SuspectKind kind, const std::string& host, const RunTally& place,
                     const RunTally& rest, double p) {
    Suspect suspect;
    suspect.kind = kind;
    suspect.host = host;
    suspect.runs = place.runs;
    suspect.failed = place.failed;
    suspect.restRuns = rest.runs;
    suspect.restFailed = rest.failed;
    suspect.pValue = p;
    suspect.stops = place.stops;
    return suspect;
}

// Smallest p first; equal p are ordered by port, adapter and SHA-256, so their order is fixed.
void StrongestFirst(std::vector<Suspect>& suspects) {
    std::sort(suspects.begin(), suspects.end(), [](const Suspect& a, const Suspect& b) {
        return std::tie(a.pValue, a.port, a.adapter, a.sha256) <
               std::tie(b.pValue, b.port, b.adapter, b.sha256);
    });
}

// Judges one bench: ports and adapters first, and only when neither gives a suspect, whether the
// bench fails alike and which images stand out.
class BenchJudge {
public:
    BenchJudge(const std::string& host, const BenchTally& bench, const RunTally& everyBench)
        : host_(host), bench_(bench), runs_(Sum(bench.ports)) {
        // otherBenches_ stays empty when the bench's own total is impossible, so no subtraction is
        // made from it.
        if (runs_.Possible()) {
            otherBenches_ = Minus(everyBench, runs_);
        }
    }

    void Judge(std::vector<Suspect>& out) {
        std::vector<Suspect> places = SuspectPorts();
        std::vector<Suspect> adapters = SuspectAdapters();
        places.insert(places.end(), adapters.begin(), adapters.end());
        // The bench failing alike is judged only when no port or adapter is suspect, and is told
        // before its images.
        if (places.empty() && FailsAlike()) {
            std::vector<Suspect> images = SuspectImages();
            places.push_back(AlikeBench(images));
            places.insert(places.end(), images.begin(), images.end());
        }
        out.insert(out.end(), places.begin(), places.end());
    }

private:
    std::vector<Suspect> SuspectPorts() const {
        std::vector<Suspect> suspects;
        for (const auto& [name, port] : bench_.ports) {
            // An impossible place gets an empty rest; StandsAbove refuses it anyway.
            const RunTally rest = port.runs.Possible() ? Minus(runs_, port.runs) : RunTally();
            const std::optional<double> p = StandsAbove(port.runs, rest);
            if (!p) {
                continue;
            }
            Suspect suspect = PlaceSuspect(SuspectKind::Port, host_, port.runs, rest, *p);
            suspect.port = name;
            suspect.adapter = MostRunsFirst(port.adapters);
            const std::string label =
                suspect.adapter.empty() ? name : name + " (" + suspect.adapter + ")";
            suspect.evidence = label + ": " + Figures(suspect, u8"на остальных портах стенда");
            suspects.push_back(suspect);
        }
        StrongestFirst(suspects);
        return suspects;
    }

    std::vector<Suspect> SuspectAdapters() const {
        std::vector<Suspect> suspects;
        for (const auto& [key, adapter] : bench_.adapters) {
            // An adapter whose runs are exactly one port's is skipped here, since SuspectPorts
            // already tells it as that port.
            if (SameRunsAsOnePort(key, adapter)) {
                continue;
            }
            const RunTally rest = adapter.runs.Possible() ? Minus(runs_, adapter.runs) : RunTally();
            const std::optional<double> p = StandsAbove(adapter.runs, rest);
            if (!p) {
                continue;
            }
            Suspect suspect = PlaceSuspect(SuspectKind::Adapter, host_, adapter.runs, rest, *p);
            suspect.port = MostRunsFirst(adapter.ports);
            suspect.adapter = key;
            suspect.evidence = u8"Адаптер " + key + " (" + suspect.port +
                               "): " + Figures(suspect, u8"на остальных адаптерах стенда");
            suspects.push_back(suspect);
        }
        StrongestFirst(suspects);
        return suspects;
    }

    // The adapter stayed on one port, the only adapter there: its runs are the port's.
    bool SameRunsAsOnePort(const std::string& key, const AdapterTally& adapter) const {
        if (adapter.ports.size() != 1) {
            return false;
        }
        // The adapter's only port must exist and have seen this adapter's key and no other.
        const auto port = bench_.ports.find(adapter.ports.begin()->first);
        return port != bench_.ports.end() && port->second.adapters.size() == 1 &&
               port->second.adapters.begin()->first == key;
    }

    bool FailsAlike() const {
        // Fewer than kSuspectRuns failures on the whole bench is not failing often, whatever its
        // ports do.
        if (!runs_.Possible() || runs_.failed < kSuspectRuns) {
            return false;
        }
        int judged = 0;
        for (const auto& entry : bench_.ports) {
            const RunTally& port = entry.second.runs;
            // Ports with too few runs are neither judged nor counted toward the two.
            if (!port.Possible() || port.runs < kSuspectRuns) {
                continue;
            }
            const RunTally rest = Minus(runs_, port);
            if (!rest.Possible()) {
                // An impossible rest means the bench is not called alike.
                return false;
            }
            // The same test on the runs that did not fail: the port fails less than the rest.
            const std::optional<double> below = ExcessFailureP(port.runs - port.failed, port.runs,
                                                               rest.runs - rest.failed, rest.runs);
            // The test on successes: a port whose successes stand above the rest's, that is whose
            // failures stand below, shows the ports differ; a test that gives no p also ends the
            // judgement.
            if (!below || *below < kSuspectP) {
                return false;
            }
            ++judged;
        }
        // Besides two judged ports, the bench must fail often: 12 failed of 20 passes since 12 >=
        // 8, or else its failures must stand above the other benches'.
        return judged >= 2 &&
               (runs_.failed >= runs_.runs - runs_.failed || OtherBenchesP() < kSuspectP);
    }

    // A p the test cannot give counts as 1, which never passes kSuspectP.
    double OtherBenchesP() const {
        return ExcessFailureP(runs_.failed, runs_.runs, otherBenches_.failed, otherBenches_.runs)
            .value_or(1.0);
    }

    std::vector<Suspect> SuspectImages() const {
        std::vector<Suspect> suspects;
        for (const auto& [sha256, image] : bench_.images) {
            // Runs recorded without a SHA-256 share the empty key and are not tested as an image.
            if (sha256.empty()) {
                continue;
            }
            const RunTally rest = image.runs.Possible() ? Minus(runs_, image.runs) : RunTally();
            const std::optional<double> p = StandsAbove(image.runs, rest);
            if (!p) {
                continue;
            }
            Suspect suspect = PlaceSuspect(SuspectKind::Image, host_, image.runs, rest, *p);
            suspect.image = image.file;
            suspect.sha256 = sha256;
            suspect.evidence =
                u8"Образ " + image.file + ": " + Figures(suspect, u8"с остальными образами стенда");
            suspects.push_back(suspect);
        }
        StrongestFirst(suspects);
        return suspects;
    }

    Suspect AlikeBench(const std::vector<Suspect>& images) const {
        // The bench's suspect carries its own runs against the other benches' runs, with
        // OtherBenchesP as its p.
        Suspect bench = PlaceSuspect(SuspectKind::BenchFailsAlike, host_, runs_, otherBenches_,
                                     OtherBenchesP());
        std::string words = host_.empty() ? std::string(u8"Стенд") : u8"Стенд " + host_;
        words += u8": на всех портах неудачи одинаково часто, " + std::to_string(runs_.failed) +
                 u8" из " + std::to_string(runs_.runs);
        if (otherBenches_.runs > 0) {
            words += u8" (на остальных стендах " + std::to_string(otherBenches_.failed) + u8" из " +
                     std::to_string(otherBenches_.runs) + ")";
        }
        // With one standing image, its name and SHA-256 also go on the bench's suspect; with
        // several, only the words name them, in SuspectImages' strongest-first order.
        if (images.empty()) {
            words += u8"; выделяются образ или платы, а не порты";
        } else if (images.size() == 1) {
            bench.image = images.front().image;
            bench.sha256 = images.front().sha256;
            words += u8"; выделяется образ " + bench.image + u8", а не порты";
        } else {
            std::string names;
            for (const Suspect& image : images) {
                names += (names.empty() ? "" : ", ") + image.image;
            }
            words += u8"; выделяются образы " + names + u8", а не порты";
        }
        bench.evidence = words;
        return bench;
    }

    // The host and bench are held by reference, so a judge must not outlive them; FindSuspects
    // keeps each judge for one statement.
    const std::string& host_;
    const BenchTally& bench_;
    const RunTally runs_;
    RunTally otherBenches_;
};

}  // namespace

std::vector<Suspect> FindSuspects(const SuspectTallies& tallies) {
    RunTally everyBench;
    // every bench's runs are summed before any bench is judged, so each judge's other benches are
    // all runs but its own.
    for (const auto& bench : tallies.benches) {
        everyBench.Add(Sum(bench.second.ports));
    }
    std::vector<Suspect> suspects;
    for (const auto& [host, bench] : tallies.benches) {
        // Each bench appends its suspects after the previous bench's, in the map's host order.
        BenchJudge(host, bench, everyBench).Judge(suspects);
    }
    return suspects;
}

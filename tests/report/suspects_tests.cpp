// The suspects of benches read from records: the places the rule calls for and none other,
// their evidence in words and JSON, the runs that count, and tallies no records can give.
#include "report/suspects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/suspect_run.h"
#include "report/suspects_json.h"

namespace {

// The two image hashes the fixtures use. Runs default to kImage, and FileOf names only kNewImage
// differently, so any other hash also comes out as "fw.bin".
constexpr char kImage[] = "aaaa";
constexpr char kNewImage[] = "bbbb";

// Runs of one place alike: `runs` counted runs, `failed` of them failed after `prompts`
// prompts.
struct Runs {
    std::string host;
    std::string port;
    std::string adapter;
    int runs;
    int failed;
    // The stop applies to every run of the place, the ones that did not fail as well. The tallies
    // record stop places only for failed runs, as the "stops" figures below show.
    int prompts = 1;
    std::string sha256 = kImage;
};

// The file name is derived from the hash alone, so Runs carries no file field. bench-b's two
// images come out as "fw-new.bin" and "fw.bin".
std::string FileOf(const std::string& sha256) {
    return sha256 == kNewImage ? "fw-new.bin" : "fw.bin";
}

// Expands each Runs into one SuspectRun per run. Indices below `failed` get Failed and the rest
// NotFailed. For example, {.., 10, 3} adds 3 failed runs, then 7 that did not fail.
SuspectTallies Tallies(const std::vector<Runs>& places) {
    SuspectTallies tallies;
    for (const Runs& place : places) {
        const std::string file = FileOf(place.sha256);
        for (int run = 0; run < place.runs; ++run) {
            // This is positional aggregate initialisation, so the order must follow SuspectRun's
            // members: host, port, adapter, sha256, file, verdict, stop.
            SuspectRun one{place.host,
                           place.port,
                           place.adapter,
                           place.sha256,
                           file,
                           run < place.failed ? RunVerdict::Failed : RunVerdict::NotFailed,
                           RunStop{true, place.prompts}};
            tallies.Add(one);
        }
    }
    return tallies;
}

// "port bench-a COM7", "adapter x 1a86:7523 B1", "alike bench-b fw-new.bin", "image ...".
std::string Named(const Suspect& suspect) {
    switch (suspect.kind) {
        case SuspectKind::Port:
            return "port " + suspect.host + " " + suspect.port;
        case SuspectKind::Adapter:
            return "adapter " + suspect.host + " " + suspect.adapter;
        case SuspectKind::BenchFailsAlike:
            // The image is appended only when set. On a bench with a single image the name is just
            // "alike x", as in AlikeWithOneImage.
            return "alike " + suspect.host + (suspect.image.empty() ? "" : " " + suspect.image);
        case SuspectKind::Image:
            return "image " + suspect.host + " " + suspect.image;
    }
    // Reached only for a kind outside the four handled. The empty name then fails any comparison
    // with the expected list.
    return "";
}

// Two benches: on bench-a one port sits behind a bad cable and one has too few runs to tell;
// on bench-b every port fails alike, and the new image stands out.
std::vector<Runs> IssueFixture() {
    // Worked figures. COM7's rest is the other five bench-a ports, COM9 included despite its 6
    // runs: 4·216 + 6 = 870 runs and 7+7+7+6+5 = 32 failures. bench-a as a whole has 900 runs and
    // 53 failures, which become bench-b's "other benches".
    std::vector<Runs> runs = {
        {"bench-a", "COM3", "0403:6001 FT01 @1-1.1", 216, 7, 4},
        {"bench-a", "COM4", "0403:6001 FT02 @1-1.2", 216, 7, 6},
        {"bench-a", "COM5", "0403:6001 FT03 @1-1.3", 216, 7, 4},
        {"bench-a", "COM6", "0403:6001 FT04 @1-1.4", 216, 6, 2},
        {"bench-a", "COM7", "1a86:7523 A7 @1-1.5", 30, 21, 1},
        {"bench-a", "COM9", "1a86:7523 @1-2", 6, 5, 1},
    };
    // port[3] is the digit after "COM", giving adapters "0403:6001 FB03" to "FB06", with no
    // socket. Each bench-b port gets 50 runs: 30 on the new image (24 failing after 4 prompts) and
    // 20 on the old one (2 failing after 6). That makes 200 runs with 104 failures; the new image
    // has 120 runs with 96 failures, against 80 runs with 8 failures.
    for (const char* port : {"COM3", "COM4", "COM5", "COM6"}) {
        const std::string adapter = std::string("0403:6001 FB0") + port[3];
        runs.push_back({"bench-b", port, adapter, 30, 24, 4, kNewImage});
        runs.push_back({"bench-b", port, adapter, 20, 2, 6, kImage});
    }
    return runs;
}

// `suspects` lists the expected names in FindSuspects' order, since the test compares the whole
// vector.
struct BenchCase {
    const char* name;
    std::vector<Runs> runs;
    std::vector<std::string> suspects;
};

class Benches : public testing::TestWithParam<BenchCase> {};

// The vector comparison checks count, content and order at once. An extra suspect fails the case
// just as a missing one does.
TEST_P(Benches, SuspectExactlyWhatTheRuleCallsFor) {
    std::vector<std::string> named;
    for (const Suspect& suspect : FindSuspects(Tallies(GetParam().runs))) {
        named.push_back(Named(suspect));
    }
    EXPECT_EQ(named, GetParam().suspects);
}

// Each case's name becomes its gtest name, so it must stay a valid identifier. NineRunsAreTooFew
// and TenRunsAreEnough pin the least run count at which a port can be suspect, with its rest kept
// the same.
INSTANTIATE_TEST_SUITE_P(
    Records, Benches,
    testing::Values(
        BenchCase{"IssueFixture",
                  IssueFixture(),
                  {"port bench-a COM7", "alike bench-b fw-new.bin", "image bench-b fw-new.bin"}},
        BenchCase{"NineRunsAreTooFew",
                  {{"x", "COM1", "", 100, 2}, {"x", "COM2", "", 100, 2}, {"x", "COM3", "", 9, 9}},
                  {}},
        BenchCase{"TenRunsAreEnough",
                  {{"x", "COM1", "", 100, 2}, {"x", "COM2", "", 100, 2}, {"x", "COM3", "", 10, 10}},
                  {"port x COM3"}},
        // A bad adapter moved between two ports, each of which also had a good one: the adapter
        // stands out (its serial number follows it to another socket), the ports do not.
        BenchCase{"AdapterTravels",
                  {{"x", "COM1", "0403:6001 G1", 100, 2},
                   {"x", "COM1", "1a86:7523 B1 @1-1", 8, 6},
                   {"x", "COM2", "0403:6001 G2", 100, 2},
                   {"x", "COM2", "1a86:7523 B1 @1-2", 8, 6}},
                  {"adapter x 1a86:7523 B1"}},
        // Without a serial number an adapter is its socket: two sockets, two adapters of 8 runs.
        BenchCase{"AdapterWithoutSerialNumberIsItsSocket",
                  {{"x", "COM1", "0403:6001 G1", 100, 2},
                   {"x", "COM1", "1a86:7523 @1-1", 8, 6},
                   {"x", "COM2", "0403:6001 G2", 100, 2},
                   {"x", "COM2", "1a86:7523 @1-2", 8, 6}},
                  {}},
        // Two built-in ports named alike are two places, not one adapter of 16 runs.
        BenchCase{"BuiltInPortsAreNotOneAdapter",
                  {{"x", "COM1", "Communications Port", 8, 6},
                   {"x", "COM2", "Communications Port", 8, 6},
                   {"x", "COM3", "0403:6001 G1", 200, 4}},
                  {}},
        BenchCase{"OnePortHasNoRestToStandAbove", {{"x", "COM1", "", 100, 80}}, {}},
        BenchCase{"AlikeWithOneImage",
                  {{"x", "COM1", "", 40, 25}, {"x", "COM2", "", 40, 25}, {"x", "COM3", "", 40, 25}},
                  {"alike x"}},
        // Under half fail, but three times as often as on the other bench.
        BenchCase{"AlikeAboveTheOtherBench",
                  {{"y", "COM1", "", 100, 30},
                   {"y", "COM2", "", 100, 30},
                   {"y", "COM3", "", 100, 30},
                   {"z", "COM1", "", 100, 3},
                   {"z", "COM2", "", 100, 3},
                   {"z", "COM3", "", 100, 3}},
                  {"alike y"}},
        BenchCase{"FewFailuresEverywhere",
                  {{"y", "COM1", "", 100, 5},
                   {"y", "COM2", "", 100, 5},
                   {"z", "COM1", "", 100, 5},
                   {"z", "COM2", "", 100, 5}},
                  {}},
        // Half the runs fail, but one port never does: the ports do not fail alike.
        BenchCase{"OnePortBelowTheRest",
                  {{"x", "COM1", "", 30, 20},
                   {"x", "COM2", "", 30, 20},
                   {"x", "COM3", "", 30, 20},
                   {"x", "COM4", "", 30, 0}},
                  {}}),
    [](const testing::TestParamInfo<BenchCase>& info) { return std::string(info.param.name); });

// The Russian texts are compared whole, so wording, figures and their order all matter. The
// figures follow from IssueFixture: 21 of 30 against 32 of 870, 104 of 200 against 53 of 900, and
// 96 of 120 against 8 of 80.
TEST(SuspectEvidence, TellsThePlaceItsFiguresAndWhereItsFailuresStopped) {
    const std::vector<Suspect> suspects = FindSuspects(Tallies(IssueFixture()));
    ASSERT_EQ(suspects.size(), 3u);
    EXPECT_EQ(suspects[0].evidence,
              u8"COM7 (1a86:7523 A7): 21 неудача из 30, на остальных портах стенда 32 из 870; "
              u8"21 из 21 — до первого ответа платы");
    EXPECT_EQ(suspects[1].evidence,
              u8"Стенд bench-b: на всех портах неудачи одинаково часто, 104 из 200 (на "
              u8"остальных стендах 53 из 900); выделяется образ fw-new.bin, а не порты");
    EXPECT_EQ(suspects[2].evidence,
              u8"Образ fw-new.bin: 96 неудач из 120, с остальными образами стенда 8 из 80; "
              u8"96 из 96 — до 4-го ответа платы («o»)");
}

// AdapterKey drops the " @1-1" and " @1-2" sockets, so both B1 entries merge into one adapter: 16
// runs with 12 failures. Only the 6 from the first entry stopped at the first prompt, hence "6 из
// 12". Its rest is G1 and G2, 200 runs with 4 failures.
TEST(SuspectEvidence, AdapterNamesThePortsItWasOn) {
    const std::vector<Suspect> suspects = FindSuspects(Tallies({
        {"x", "COM1", "0403:6001 G1", 100, 2},
        {"x", "COM1", "1a86:7523 B1 @1-1", 7, 6},
        {"x", "COM2", "0403:6001 G2", 100, 2},
        {"x", "COM2", "1a86:7523 B1 @1-2", 9, 6, 3},
    }));
    ASSERT_EQ(suspects.size(), 1u);
    // The ports are joined with ", " in the order FindSuspects gives, and that order is checked as
    // written.
    EXPECT_EQ(suspects[0].port, "COM2, COM1");
    EXPECT_EQ(suspects[0].evidence,
              u8"Адаптер 1a86:7523 B1 (COM2, COM1): 12 неудач из 16, на остальных адаптерах "
              u8"стенда 4 из 200; 6 из 12 — до первого ответа платы");
}

TEST(SuspectJson, HoldsTheFieldsTheReportAppends) {
    const std::vector<Suspect> suspects = FindSuspects(Tallies(IssueFixture()));
    const nlohmann::ordered_json json = SuspectsJson(suspects);
    ASSERT_EQ(json.size(), 3u);

    // p_value is checked on its own, then erased, because the dump compares text exactly. The
    // tolerance of 1e-29 is about five parts in a billion of the value.
    nlohmann::ordered_json port = json[0];
    ASSERT_TRUE(port["p_value"].is_number_float());
    EXPECT_NEAR(port["p_value"].get<double>(), 1.9521423765344116e-21, 1e-29);
    port.erase("p_value");
    EXPECT_EQ(port.dump(), R"({"host":"bench-a","port":"COM7","adapter":"1a86:7523 A7","runs":30,)"
                           R"("failed":21,"rest_runs":870,"rest_failed":32,)"
                           R"("stops":[{"prompts_seen":1,"runs":21}]})");

    // ordered_json keeps insertion order, so collecting the keys checks the order in which the
    // fields are written, not just that they are present.
    std::vector<std::string> alikeKeys;
    for (const auto& field : json[1].items()) {
        alikeKeys.push_back(field.key());
    }
    EXPECT_EQ(alikeKeys,
              (std::vector<std::string>{"host", "fails_alike", "runs", "failed", "rest_runs",
                                        "rest_failed", "p_value", "stops", "image", "sha256"}));
    EXPECT_EQ(json[1]["image"], "fw-new.bin");
    EXPECT_EQ(json[1]["sha256"], kNewImage);

    nlohmann::ordered_json image = json[2];
    image.erase("p_value");
    EXPECT_EQ(image.dump(), R"({"host":"bench-b","image":"fw-new.bin","sha256":"bbbb","runs":120,)"
                            R"("failed":96,"rest_runs":80,"rest_failed":8,)"
                            R"("stops":[{"prompts_seen":4,"runs":96}]})");
}

// A stop that never reached the exchange has no prompt count and is written as null, distinct from
// a stop after zero prompts. Each of the three stops forms its own entry with one run.
TEST(SuspectJson, StopsBeforeTheExchangeHaveNoPrompts) {
    StopTally stops;
    stops.Add(RunStop{false, 0});
    stops.Add(RunStop{true, 0});
    stops.Add(RunStop{true, 9});
    EXPECT_EQ(StopsJson(stops).dump(), R"([{"prompts_seen":null,"runs":1},)"
                                       R"({"prompts_seen":0,"runs":1},)"
                                       R"({"prompts_seen":9,"runs":1}])");
}

// Tallies set by hand to counts no records give: no suspect comes of them, nothing crashes,
// and every figure given is a number.
TEST(SuspectTallies, ImpossibleCountsMakeNoSuspect) {
    // Each pair is set by hand for a third port on bench x: failures above runs, negative counts,
    // the int64 extremes, zero runs, and max runs with none failed.
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    const std::vector<std::pair<int64_t, int64_t>> absurd = {
        {10, 11}, {-5, 0}, {10, -1}, {kMost, kMost}, {kLeast, kLeast}, {0, 0}, {kMost, 0}};
    for (const auto& [runs, failed] : absurd) {
        SuspectTallies tallies = Tallies({{"x", "COM1", "", 100, 2}, {"x", "COM2", "", 100, 2}});
        // operator[] creates COM3 beside the two ordinary ports, so the odd counts are compared
        // against a valid rest.
        PortTally& odd = tallies.benches["x"].ports["COM3"];
        odd.runs.runs = runs;
        odd.runs.failed = failed;
        odd.adapters[""] = runs;
        // Bench y repeats the odd counts on its ports and on its one image, so bench-level and
        // image-level comparisons meet them too.
        BenchTally& other = tallies.benches["y"];
        other.ports["COM1"].runs = odd.runs;
        other.ports["COM2"].runs = odd.runs;
        other.images[kImage].runs = odd.runs;

        const std::vector<Suspect> suspects = FindSuspects(tallies);
        // gtest evaluates the streamed message only when the expectation fails. By then `suspects`
        // is not empty, so reading suspects[0] is in bounds.
        EXPECT_TRUE(suspects.empty()) << runs << " " << failed << ": " << suspects[0].evidence;
        for (const Suspect& suspect : suspects) {
            EXPECT_FALSE(std::isnan(suspect.pValue));
        }
    }
}

// The " @socket" suffix is dropped only when a serial number precedes it. "1a86:7523 @1-1.3" keeps
// its socket, and a serial containing a space, "SER 1", stays whole.
TEST(AdapterKey, IsTheSerialNumberElseTheSocket) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1a86:7523 A7 @1-1.3", "1a86:7523 A7"},
        {"1a86:7523 A7", "1a86:7523 A7"},
        {"1a86:7523 @1-1.3", "1a86:7523 @1-1.3"},
        {"0403:6001 SER 1 @2-1", "0403:6001 SER 1"},
        {"1a86:7523", "1a86:7523"},
        {"Communications Port", "Communications Port"},
        {"", ""}};
    for (const auto& [label, key] : cases) {
        EXPECT_EQ(AdapterKey(label), key) << label;
    }
}

// Of the four outcomes, NotStarted is not counted, so the port shows 3 runs, of which only Failed
// fails. NotFinished counts as a run that did not fail.
TEST(SuspectRunOf, CountsRunsThatReachedABoardAndFailuresThatFailed) {
    RunFacts run;
    run.host = "bench-a";
    run.portName = "COM7";
    run.adapter = "1a86:7523 A7 @1-1.3";
    // The expected imageFile "fw.bin" shows that the name is taken after the Windows backslash.
    run.imagePath = "C:\\images\\fw.bin";
    run.imageSha256 = kImage;
    run.hasStage = true;
    run.promptsSeen = 1;
    const std::vector<std::pair<RecordedOutcome, RunVerdict>> verdicts = {
        {RecordedOutcome::Repaired, RunVerdict::NotFailed},
        {RecordedOutcome::Failed, RunVerdict::Failed},
        {RecordedOutcome::NotStarted, RunVerdict::NotCounted},
        {RecordedOutcome::NotFinished, RunVerdict::NotFailed}};
    SuspectTallies tallies;
    for (const auto& [outcome, verdict] : verdicts) {
        run.outcome = outcome;
        const SuspectRun suspect = SuspectRunOf(run);
        EXPECT_EQ(suspect.verdict, verdict) << RecordedOutcomeName(outcome);
        EXPECT_EQ(suspect.imageFile, "fw.bin");
        tallies.Add(suspect);
    }
    const BenchTally& bench = tallies.benches.at("bench-a");
    const RunTally& port = bench.ports.at("COM7").runs;
    EXPECT_EQ(port.runs, 3);
    EXPECT_EQ(port.failed, 1);
    EXPECT_EQ(port.stops.failed[StopPlace(RunStop{true, 1})], 1);
    // The adapter is tallied under its key without the socket, "1a86:7523 A7".
    EXPECT_EQ(bench.adapters.at("1a86:7523 A7").runs.runs, 3);
    EXPECT_EQ(bench.images.at(kImage).file, "fw.bin");
    EXPECT_EQ(PortRuns(bench).at("COM7").failed, 1);
}

}  // namespace

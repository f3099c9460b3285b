// A records file's line read back: the run's fields, records older than stage and
// prompts_seen, each kind of damage named, and the strict JSON reader agreeing with
// nlohmann's on whether a text is JSON at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "records/json_scan.h"
#include "records/json_text.h"
#include "records/record_line.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

Json StationRecord() {
    return Json::parse(
        u8R"({"format": 1, "tool_version": "1.0.0.1", "slot": 3,
        "start": "2026-12-16T06:50:20.920Z", "end": "2026-12-16T06:50:25.133Z",
        "duration_seconds": 4.212, "host": "bench-2",
        "port": {"name": "/dev/ttyUSB2", "identity": {"name": "/dev/ttyUSB2", "kind": "usb",
            "description": "USB serial adapter", "vendor_id": "0403", "product_id": "6001",
            "serial_number": "A12345", "location": "1-1.3", "extra": [1, {"x": null}]}},
        "image": {"path": "/srv/images/image_repair.bin", "size": 44869,
            "sha256": "0232be0d71d0201d3f85cf2d723f969507676a0e02a9ff37d5643d72a50a5a18",
            "segments": [2500, 30000, 12345]},
        "outcome": "failed", "failure": "Error BootID receive = 'BOOT \"2\"\u0416'\nagain",
        "adapter_gone": true, "bytes_sent": 32500, "stage": "fill", "prompts_seen": 5,
        "log": ["Выбран порт '/dev/ttyUSB2'", "Found '5'", "Timeout error"],
        "a_later_field": {"nested": [true, false, -1.5e3]}})");
}

// Each call uses a fresh reader. EveryBeginningOfARecordIsCutShort instead reuses one reader
// across reads.
bool Read(const std::string& line, RunFacts& run, std::string& damage) {
    RecordLineReader reader;
    return reader.Read(line, run, damage);
}

TEST(RecordLine, ARecordsFields) {
    RunFacts run;
    std::string damage;
    ASSERT_TRUE(Read(JsonText(StationRecord()), run, damage)) << damage;
    EXPECT_EQ(run.toolVersion, "1.0.0.1");
    EXPECT_EQ(run.slot, 3);
    EXPECT_EQ(run.start, "2026-12-16T06:50:20.920Z");
    EXPECT_EQ(run.end, "2026-12-16T06:50:25.133Z");
    EXPECT_DOUBLE_EQ(run.durationSeconds, 4.212);
    EXPECT_EQ(run.host, "bench-2");
    EXPECT_EQ(run.portName, "/dev/ttyUSB2");
    // The adapter is composed as vendor:product, then the serial, then @location.
    EXPECT_EQ(run.adapter, "0403:6001 A12345 @1-1.3");
    EXPECT_EQ(run.imagePath, "/srv/images/image_repair.bin");
    EXPECT_EQ(run.imageSha256.substr(0, 8), "0232be0d");
    // The sum of the three recorded segments, not the image's recorded size of 44869.
    EXPECT_EQ(run.imageSegmentBytes, 2500 + 30000 + 12345);
    EXPECT_EQ(run.outcome, RecordedOutcome::Failed);
    EXPECT_EQ(run.failure, u8"Error BootID receive = 'BOOT \"2\"Ж'\nagain");
    EXPECT_TRUE(run.adapterGone);
    EXPECT_EQ(run.bytesSent, 32500);
    EXPECT_TRUE(run.hasStage);
    EXPECT_EQ(run.stage, RunStage::Fill);
    EXPECT_EQ(run.promptsSeen, 5);
}

// The ports of one adapter of several share its ids, serial number and socket: the interface
// tells them apart; records made before the interface was recorded read as before, and an
// interface no adapter has (a text, a negative, a fraction, a huge one) is left out of the
// adapter without costing the run its record.
TEST(RecordLine, TheInterfaceTellsThePortsOfOneAdapterApart) {
    // An interface from 0 to 255 is appended as :ifN. A string, negative number, 256, fraction,
    // huge number or array leaves the adapter as if none were recorded, and the record still
    // reads. Without a location, the @ part is empty, giving " :if0".
    const struct {
        Json identityChange;
        const char* adapter;
    } cases[] = {
        {Json::object(), "0403:6001 A12345 @1-1.3"},
        {{{"interface", 2}}, "0403:6001 A12345 @1-1.3:if2"},
        {{{"interface", 0}, {"location", nullptr}}, "0403:6001 A12345 :if0"},
        {{{"interface", 255}}, "0403:6001 A12345 @1-1.3:if255"},
        {{{"interface", "2"}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", -3}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", 256}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", 2.5}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", 1e300}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", 18446744073709551615u}}, "0403:6001 A12345 @1-1.3"},
        {{{"interface", Json::array({1})}}, "0403:6001 A12345 @1-1.3"},
    };
    for (const auto& c : cases) {
        Json record = StationRecord();
        Json& identity = record["port"]["identity"];
        // A null value in a change means the key is erased; any other value replaces or adds it.
        for (const auto& [key, value] : c.identityChange.items()) {
            if (value.is_null()) {
                identity.erase(key);
            } else {
                identity[key] = value;
            }
        }
        RunFacts run;
        std::string damage;
        ASSERT_TRUE(Read(JsonText(record), run, damage)) << damage;
        EXPECT_EQ(run.adapter, c.adapter);
    }
}

// Benches on Windows spell one port in several ways; read back it is one port, on any system.
TEST(RecordLine, APortIsKeptInItsOneForm) {
    // COM plus digits is upper-cased and loses any device-namespace prefix. Names that are not COM
    // plus digits, and Unix paths, are kept exactly as recorded.
    const struct {
        const char* recorded;
        const char* kept;
    } cases[] = {
        {"COM3", "COM3"},
        {"com3", "COM3"},
        {"\\\\.\\COM3", "COM3"},
        {"\\\\.\\com12", "COM12"},
        {"/dev/ttyUSB2", "/dev/ttyUSB2"},
        {"COMX", "COMX"},
        {"com", "com"},
    };
    for (const auto& c : cases) {
        Json record = StationRecord();
        record["port"]["name"] = c.recorded;
        RunFacts run;
        std::string damage;
        ASSERT_TRUE(Read(JsonText(record), run, damage)) << damage;
        EXPECT_EQ(run.portName, c.kept) << c.recorded;
    }
}

// Durations as JSON may write them read as the nearest double does, to a few units in the
// last place; a number no run can last is damage.
TEST(RecordLine, DurationsAsJsonWritesThem) {
    // Each text is spliced into the serialized record in place of 4.212, so the reader sees the
    // digits exactly as written rather than as the serializer would print them. 1e-400 underflows
    // to zero and still reads, and 86400 is accepted in every spelling.
    const char* const durations[] = {
        "0",       "-0",    "0.001",     "92.412", "4.212",  "1.5e2",
        "8.64e4",  "86400", "86400.000", "0.5E+1", "1e-400", "123456789012345678901234e-20",
        "0.000123"};
    const std::string whole = JsonText(StationRecord());
    // find takes the first occurrence of 4.212, and 5 is its length.
    const size_t at = whole.find("4.212");
    for (const char* duration : durations) {
        RunFacts run;
        std::string damage;
        ASSERT_TRUE(Read(whole.substr(0, at) + duration + whole.substr(at + 5), run, damage))
            << duration << ": " << damage;
        // EXPECT_DOUBLE_EQ allows a difference of four units in the last place, which is the
        // tolerance the comment above names.
        EXPECT_DOUBLE_EQ(run.durationSeconds, std::strtod(duration, nullptr)) << duration;
    }
}

// An image whose segments were not read, or not recorded as three, has no size to reckon
// with.
TEST(RecordLine, SegmentsNotRecordedAreUnknown) {
    // A null segments field, two segments, or an empty array each leave imageSegmentBytes at -1
    // without making the record damaged.
    for (const Json& segments : {Json(), Json::array({2500, 30000}), Json::array()}) {
        Json record = StationRecord();
        record["image"]["segments"] = segments;
        RunFacts run;
        std::string damage;
        ASSERT_TRUE(Read(JsonText(record), run, damage)) << damage;
        EXPECT_EQ(run.imageSegmentBytes, -1) << segments;
    }
}

// Records made before stage and prompts_seen have them from their log; a run that never
// started has no stage, and neither has one recorded with a null stage.
TEST(RecordLine, WhereOlderRecordsStoppedComesFromTheirLog) {
    // With stage and prompts_seen erased, both come from counting prompts in the log. In the first
    // log the exchange starts over, and only the last try's single prompt counts. The second log
    // reaches Found 'X' with four prompts, which puts it in the main image. A run that never
    // started has no stage, though stage still reads FirstLoader.
    const struct {
        const char* outcome;
        Json log;
        bool hasStage;
        RunStage stage;
        int prompts;
    } cases[] = {
        {"failed", Json::array({"Found '5'", "Sending 'A'", "Found '5'", "Sending 'A'"}), true,
         RunStage::FirstLoader, 1},
        {"failed",
         Json::array({"Found '5'", "Sending 'A'", "Found '5'", "Sending 'U3'", "Found 'R'",
                      "Sending start adress = 0", "Sending size = 2500", "Sending First Loader",
                      "Found 'X'"}),
         true, RunStage::MainImage, 4},
        {"not started", Json::array({u8"Выбран порт 'COM3'"}), false, RunStage::FirstLoader, 0},
    };
    for (const auto& c : cases) {
        Json record = StationRecord();
        record.erase("stage");
        record.erase("prompts_seen");
        record["outcome"] = c.outcome;
        record["log"] = c.log;
        RunFacts run;
        std::string damage;
        ASSERT_TRUE(Read(JsonText(record), run, damage)) << damage;
        EXPECT_EQ(run.hasStage, c.hasStage) << c.log;
        EXPECT_EQ(run.stage, c.stage) << c.log;
        EXPECT_EQ(run.promptsSeen, c.prompts) << c.log;
    }
    // A stage recorded as null reads as no stage, not as damage.
    Json record = StationRecord();
    record["stage"] = nullptr;
    RunFacts run;
    std::string damage;
    ASSERT_TRUE(Read(JsonText(record), run, damage)) << damage;
    EXPECT_FALSE(run.hasStage);
}

TEST(RecordLine, EachDamageIsNamed) {
    const std::string whole = JsonText(StationRecord());
    // Replaces one top-level field of the full record and serializes it again.
    auto with = [](const char* key, const Json& value) {
        Json record = StationRecord();
        record[key] = value;
        return JsonText(record);
    };
    // A proper prefix is cut short, and zero bytes are named before anything else. Malformed or
    // trailing text is not JSON. Valid JSON of the wrong shape, a wrong field type, a missing
    // field, or a value outside its set is not a record. Numbers of the right type but outside
    // their range name their own field. A format other than 1 names itself. The literal 1e400
    // overflows and counts as a duration out of range.
    const struct {
        std::string line;
        const char* damage;
    } cases[] = {
        {whole.substr(0, 700), "cut short"},
        {whole + "\0\0\0"s, "zero bytes"},
        {"\0\0\0\0"s, "zero bytes"},
        {"garbage", "not JSON"},
        {whole + "}", "not JSON"},
        {whole.substr(0, whole.find("bench-2") + 3) + whole, "not JSON"},
        {"[1, 2]", "not a record"},
        {R"({"format": 1})", "not a record"},
        {with("format", "1"), "not a record"},
        {with("outcome", "exploded"), "not a record"},
        {with("start", "yesterday"), "not a record"},
        {with("prompts_seen", 12), "prompts_seen out of range"},
        {with("prompts_seen", -1), "prompts_seen out of range"},
        {with("prompts_seen", 3.5), "prompts_seen out of range"},
        {with("prompts_seen", 1e30), "prompts_seen out of range"},
        {with("prompts_seen", "5"), "not a record"},
        {with("slot", -2), "slot out of range"},
        {with("slot", 17), "slot out of range"},
        {with("slot", 9223372036854775808u), "slot out of range"},
        {with("bytes_sent", -1), "bytes_sent out of range"},
        {with("bytes_sent", 1e20), "bytes_sent out of range"},
        {with("bytes_sent", 0.5), "bytes_sent out of range"},
        {with("end", "\u001b]0;title\u0007"), "not a record"},
        {with("stage", "sideways"), "not a record"},
        {with("log", Json::array({1, 2})), "not a record"},
        {with("format", 2), "format 2 unknown"},
        {with("image", Json{{"segments", {2500, -1, 12345}}}), "not a record"},
        {with("image", Json{{"segments", {2500, "30000", 12345}}}), "not a record"},
        {with("duration_seconds", 1e16), "duration out of range"},
        {with("duration_seconds", -1), "duration out of range"},
        {with("duration_seconds", 86400.5), "duration out of range"},
        {whole.substr(0, whole.find("4.212")) + "1e400" + whole.substr(whole.find("4.212") + 5),
         "duration out of range"},
    };
    for (const auto& c : cases) {
        RunFacts run;
        std::string damage;
        EXPECT_FALSE(Read(c.line, run, damage)) << c.damage;
        EXPECT_EQ(damage, c.damage) << c.line.substr(0, 80);
    }
}

// A record torn anywhere, even inside a character or an escape, is a line cut short.
TEST(RecordLine, EveryBeginningOfARecordIsCutShort) {
    // Every proper prefix must be cut short rather than not JSON, even one that ends inside a
    // multi-byte character or an escape. The same reader then reads the whole line, so failed
    // reads leave it usable.
    const std::string whole = JsonText(StationRecord());
    RecordLineReader reader;
    RunFacts run;
    std::string damage;
    for (size_t length = 1; length < whole.size(); ++length) {
        ASSERT_FALSE(reader.Read(whole.substr(0, length), run, damage)) << length;
        ASSERT_EQ(damage, "cut short") << whole.substr(0, length);
    }
    ASSERT_TRUE(reader.Read(whole, run, damage)) << damage;
}

// A text is accepted only when one value is skipped and the scanner then stands at the end. That
// is why "{}{}" and two strings in a row must fail.
bool ScannerAccepts(const std::string& text) {
    JsonScanner json(text.data(), text.data() + text.size());
    return json.Skip() && json.AtEnd();
}

// Whether a text is JSON at all: the reader agrees with nlohmann's parser on texts at the
// edges of the grammar and on thousands of records changed at a random byte.
TEST(JsonScanner, TellsJsonFromNotJsonAsNlohmannDoes) {
    const std::string edges[] = {
        "0",
        "-0",
        "-",
        "01",
        "1.",
        "1.5e",
        "1.5e+3",
        "1E-2",
        ".5",
        "+1",
        "true",
        "tru",
        "nul",
        "null ",
        " \t\r\n[] ",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{1:2}",
        "\"\\u00e9\"",
        "\"\\u12\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83dx\"",
        "\"\\ud83d \\ude00\"",
        "\"\\ud83d\t\\ude00\"",
        "\"\\ud83d\r\n\\ude00\"",
        "\"\\ud83d\\ \\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\\x\"",
        "\"tab\there\"",
        "\"\xC0\xAF\"",
        "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"",
        "\"\xE2\x82\xAC\"",
        "\"\xF0\x9F\x98\x80\"",
        "\"\xD0\"",
        "\"\x80\"",
        "[[[]]]",
        "{}{}",
        "\"a\" \"b\"",
        "",
    };
    for (const std::string& text : edges) {
        EXPECT_EQ(ScannerAccepts(text), Json::accept(text)) << text;
    }
    const std::string record = JsonText(StationRecord());
    // Mutation bytes are JSON's structural, escape, number and literal characters plus a few
    // non-ASCII and control bytes. sizeof - 1 leaves out the terminating zero.
    const char bytes[] = "\"\\{}[],:0-e.tu \xD0\x80\xFF\x01";
    // A fixed seed makes the 5000 mutated records the same on every run, so any disagreement
    // repeats.
    std::mt19937 random(17);
    for (int n = 0; n < 5000; ++n) {
        std::string text = record;
        const size_t at = random() % text.size();
        const char byte = bytes[random() % (sizeof(bytes) - 1)];
        // Each text is the record with one byte replaced, deleted or inserted at a random place.
        switch (random() % 3) {
            case 0:
                text[at] = byte;
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, byte);
        }
        ASSERT_EQ(ScannerAccepts(text), Json::accept(text)) << text;
    }
}

}  // namespace

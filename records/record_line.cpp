#include "records/record_line.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "records/identity_json.h"
#include "records/json_scan.h"
#include "records/run_record.h"
#include "serial/port_names.h"

namespace {

using Type = JsonScanner::Type;

constexpr RecordedOutcome kOutcomes[] = {RecordedOutcome::Repaired, RecordedOutcome::Failed,
                                         RecordedOutcome::NotStarted, RecordedOutcome::NotFinished};
constexpr RunStage kStages[] = {RunStage::FirstLoader, RunStage::MainImage, RunStage::Fill,
                                RunStage::Done};
// No run lasts longer: a recorded duration beyond it is damage, never a figure.
constexpr double kLongestRunSeconds = 24 * 60 * 60;
// An image's segment sizes are signed 32-bit numbers.
constexpr int64_t kLargestSegment = 0x7FFFFFFF;
constexpr int kImageSegments = 3;
// A station has at most 16 slots; a single run records none (0).
constexpr int64_t kLargestSlot = 16;
// A board takes at most the image, whose three segments are each at most kLargestSegment.
constexpr int64_t kMostBytesSent = kImageSegments * kLargestSegment;
// USB interface numbers are one byte.
constexpr int64_t kLastInterface = 255;

// A JSON number's text as a whole number that fits: not a fraction, an exponent or too large.
bool WholeNumber(std::string_view number, int64_t& out) {
    const char* const end = number.data() + number.size();
    const std::from_chars_result result = std::from_chars(number.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// A JSON number's text (as the scanner lets numbers through) as seconds between 0 and a day,
// to a few units in the last place: a run's length needs no more, and the library's exact
// reading of doubles would double a 32-bit program's reading of records. False for a number
// outside those bounds.
bool RunSeconds(std::string_view number, double& seconds) {
    constexpr int kSignificantDigits = 18;
    uint64_t digits = 0;
    int significant = 0;
    int exponent = 0;
    size_t at = number.front() == '-' ? 1 : 0;
    bool fraction = false;
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
        if (number[at] == '.') {
            fraction = true;
            continue;
        }
        if (significant < kSignificantDigits) {
            digits = digits * 10 + static_cast<uint64_t>(number[at] - '0');
            significant += digits > 0 ? 1 : 0;
            exponent -= fraction ? 1 : 0;
        } else if (!fraction) {
            ++exponent;
        }
    }
    if (at < number.size()) {
        const bool negative = number[++at] == '-';
        at += number[at] == '-' || number[at] == '+' ? 1 : 0;
        int written = 0;
        for (; at < number.size() && written < 100000; ++at) {
            written = written * 10 + (number[at] - '0');
        }
        exponent += negative ? -written : written;
    }
    if (digits == 0) {
        seconds = 0;
        return true;
    }
    if (number.front() == '-' || exponent > 10) {
        return false;
    }
    // Powers of ten up to 10^22 are exact, so a few decimals come out correctly rounded.
    seconds = exponent < -40 ? 0
              : exponent < 0 ? static_cast<double>(digits) / std::pow(10.0, -exponent)
                             : static_cast<double>(digits) * std::pow(10.0, exponent);
    return seconds <= kLongestRunSeconds;
}

// 2026-12-16T06:50:20: the start must give the run its day and time.
bool IsUtcTimestamp(const std::string& text) {
    static constexpr char kPattern[] = "0000-00-00T00:00:00";
    if (text.size() < sizeof(kPattern) - 1) {
        return false;
    }
    for (size_t i = 0; i + 1 < sizeof(kPattern); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == '0' ? !digit : text[i] != kPattern[i]) {
            return false;
        }
    }
    return true;
}

// A line's members, read into the run's facts; a member of the wrong kind makes the line a
// misfit, which is still read to its end so that damage to its JSON is told first.
class LineParse {
public:
    LineParse(JsonScanner& json, std::string& scratch) : json_(json), scratch_(scratch) {}

    bool Text(std::string& out) {
        std::string_view text;
        if (json_.Next() == Type::String) {
            if (!json_.ReadString(text, scratch_)) {
                return false;
            }
            out.assign(text.data(), text.size());
            return true;
        }
        out.clear();
        return Null();
    }

    bool Integer(int64_t& out) {
        std::string_view text;
        if (json_.Next() != Type::Number) {
            return Misfit();
        }
        if (!json_.ReadNumber(text)) {
            return false;
        }
        misfit_ = misfit_ || !WholeNumber(text, out);
        return true;
    }

    // A figure of the run: a whole number from lowest to highest, else the line is damage
    // named by the figure (oddFigure), as a duration no run has is.
    bool Figure(const char* name, int64_t lowest, int64_t highest, int64_t& out,
                const char*& oddFigure) {
        std::string_view text;
        if (json_.Next() != Type::Number) {
            return Misfit();
        }
        if (!json_.ReadNumber(text)) {
            return false;
        }
        if (!WholeNumber(text, out) || out < lowest || out > highest) {
            oddFigure = oddFigure != nullptr ? oddFigure : name;
        }
        return true;
    }

    // A detail of the port rather than of the run: a whole number from lowest to highest, else
    // out is left as it was, whatever the value (a text, a fraction, a figure out of range),
    // so that no run's record is lost to an identity it cannot show.
    bool WholeOrIgnored(int64_t lowest, int64_t highest, int64_t& out) {
        if (json_.Next() != Type::Number) {
            return json_.Skip();
        }
        std::string_view text;
        if (!json_.ReadNumber(text)) {
            return false;
        }
        int64_t value = 0;
        if (WholeNumber(text, value) && value >= lowest && value <= highest) {
            out = value;
        }
        return true;
    }

    // A run's length in seconds, or null for none (out is left negative). A number that is
    // negative or longer than a day sets outOfRange instead.
    bool Duration(double& out, bool& outOfRange) {
        std::string_view text;
        if (json_.Next() != Type::Number) {
            return Null();
        }
        if (!json_.ReadNumber(text)) {
            return false;
        }
        double seconds = -1;
        if (!RunSeconds(text, seconds)) {
            outOfRange = true;
        } else {
            out = seconds;
        }
        return true;
    }

    bool Flag(bool& out) {
        char letter = 0;
        if (json_.Next() != Type::Literal) {
            return Misfit();
        }
        if (!json_.ReadLiteral(letter)) {
            return false;
        }
        out = letter == 't';
        misfit_ = misfit_ || letter == 'n';
        return true;
    }

    // null, or a value of the wrong kind.
    bool Null() {
        char letter = 0;
        if (json_.Next() != Type::Literal) {
            return Misfit();
        }
        if (!json_.ReadLiteral(letter)) {
            return false;
        }
        misfit_ = misfit_ || letter != 'n';
        return true;
    }

    template <typename OnMember>
    bool ObjectOrNull(OnMember onMember) {
        return json_.Next() == Type::Object ? json_.ReadObject(onMember) : Null();
    }

    bool Misfit() {
        misfit_ = true;
        return json_.Skip();
    }

    void MisfitUnless(bool fits) { misfit_ = misfit_ || !fits; }

    bool misfit() const { return misfit_; }
    JsonScanner& json() { return json_; }

private:
    JsonScanner& json_;
    std::string& scratch_;
    bool misfit_ = false;
};

// Every field emptied, the texts keeping their room for the next line.
void Clear(RunFacts& run) {
    for (std::string* text : {&run.toolVersion, &run.start, &run.end, &run.host, &run.portName,
                              &run.adapter, &run.imagePath, &run.imageSha256, &run.failure}) {
        text->clear();
    }
    run.durationSeconds = -1;
    run.slot = 0;
    run.outcome = RecordedOutcome::Failed;
    run.adapterGone = false;
    run.slotSuspect = false;
    run.bytesSent = 0;
    run.imageSegmentBytes = -1;
    run.hasStage = false;
    run.stage = RunStage::FirstLoader;
    run.promptsSeen = 0;
}

template <typename Name, size_t Count>
bool FindByName(const std::string& name, const Name (&values)[Count], const char* (*nameOf)(Name),
                Name& found) {
    for (Name value : values) {
        if (name == nameOf(value)) {
            found = value;
            return true;
        }
    }
    return false;
}

}  // namespace

const char* RecordedOutcomeName(RecordedOutcome outcome) {
    switch (outcome) {
        case RecordedOutcome::Repaired:
            return "repaired";
        case RecordedOutcome::Failed:
            return "failed";
        case RecordedOutcome::NotStarted:
            return "not started";
        case RecordedOutcome::NotFinished:
            break;
    }
    return "not finished";
}

RecordedOutcome RecordedOutcomeOf(const RunEnd& end) {
    if (end.abandoned) {
        return RecordedOutcome::NotFinished;
    }
    switch (end.outcome) {
        case RunOutcome::Succeeded:
            return RecordedOutcome::Repaired;
        case RunOutcome::Failed:
        case RunOutcome::WaitAbandoned:
            return RecordedOutcome::Failed;
        case RunOutcome::EndedBeforeWorker:
            break;
    }
    return RecordedOutcome::NotStarted;
}

bool RecordLineReader::Read(std::string_view line, RunFacts& run, std::string& damage) {
    // A write torn by a power cut may leave zero bytes, which JSON never holds.
    if (std::memchr(line.data(), '\0', line.size()) != nullptr) {
        damage = "zero bytes";
        return false;
    }
    JsonScanner json(line.data(), line.data() + line.size());
    LineParse parse(json, scratch_);
    Clear(run);
    for (std::string* text : {&kind_, &vendorId_, &productId_, &serialNumber_, &location_,
                              &description_, &outcome_, &stage_}) {
        text->clear();
    }
    prompts_ = PromptCounter();
    int64_t format = 0;
    int64_t promptsSeen = -1;
    bool hasStageField = false;
    bool durationOutOfRange = false;
    // The first figure out of its range, by its name.
    const char* oddFigure = nullptr;

    int64_t interfaceNumber = -1;
    auto identityMember = [&](std::string_view key) {
        if (key == "interface") {
            return parse.WholeOrIgnored(0, kLastInterface, interfaceNumber);
        }
        std::string* field = key == "kind"            ? &kind_
                             : key == "vendor_id"     ? &vendorId_
                             : key == "product_id"    ? &productId_
                             : key == "serial_number" ? &serialNumber_
                             : key == "location"      ? &location_
                             : key == "description"   ? &description_
                                                      : nullptr;
        return field != nullptr ? parse.Text(*field) : json.Skip();
    };
    auto portMember = [&](std::string_view key) {
        if (key == "name") {
            return parse.Text(run.portName);
        }
        return key == "identity" ? parse.ObjectOrNull(identityMember) : json.Skip();
    };
    int segments = 0;
    int64_t segmentBytes = 0;
    auto segment = [&] {
        int64_t size = -1;
        if (!parse.Integer(size)) {
            return false;
        }
        parse.MisfitUnless(size >= 0 && size <= kLargestSegment);
        segmentBytes += size;
        ++segments;
        return true;
    };
    auto imageMember = [&](std::string_view key) {
        if (key == "path") {
            return parse.Text(run.imagePath);
        }
        if (key == "segments") {
            segments = 0;
            segmentBytes = 0;
            return json.Next() == Type::Array ? json.ReadArray(segment) : parse.Null();
        }
        return key == "sha256" ? parse.Text(run.imageSha256) : json.Skip();
    };
    auto logLine = [&] {
        std::string_view text;
        if (json.Next() != Type::String) {
            return parse.Misfit();
        }
        if (!json.ReadString(text, scratch_)) {
            return false;
        }
        prompts_.Line(text);
        return true;
    };
    auto member = [&](std::string_view key) {
        if (key == "format") {
            return parse.Integer(format);
        }
        if (key == "tool_version") {
            return parse.Text(run.toolVersion);
        }
        if (key == "start") {
            return parse.Text(run.start);
        }
        if (key == "end") {
            return parse.Text(run.end);
        }
        if (key == "duration_seconds") {
            return parse.Duration(run.durationSeconds, durationOutOfRange);
        }
        if (key == "host") {
            return parse.Text(run.host);
        }
        if (key == "slot") {
            return parse.Figure("slot", 0, kLargestSlot, run.slot, oddFigure);
        }
        if (key == "port") {
            return parse.ObjectOrNull(portMember);
        }
        if (key == "image") {
            return parse.ObjectOrNull(imageMember);
        }
        if (key == "outcome") {
            return parse.Text(outcome_);
        }
        if (key == "failure") {
            return parse.Text(run.failure);
        }
        if (key == "adapter_gone") {
            return parse.Flag(run.adapterGone);
        }
        if (key == "slot_suspect") {
            return parse.Flag(run.slotSuspect);
        }
        if (key == "bytes_sent") {
            return parse.Figure("bytes_sent", 0, kMostBytesSent, run.bytesSent, oddFigure);
        }
        if (key == "stage") {
            hasStageField = true;
            return parse.Text(stage_);
        }
        if (key == "prompts_seen") {
            return parse.Figure("prompts_seen", 0, kExchangePrompts, promptsSeen, oddFigure);
        }
        if (key == "log") {
            return json.Next() == Type::Array ? json.ReadArray(logLine) : parse.Misfit();
        }
        return json.Skip();
    };

    const bool isObject = json.Next() == Type::Object;
    if (!(isObject ? json.ReadObject(member) : json.Skip()) || !json.AtEnd()) {
        damage = json.fault() == JsonScanner::Fault::CutShort ? "cut short" : "not JSON";
        return false;
    }
    if (isObject && format != kRecordFormat && format != 0) {
        damage = "format " + std::to_string(format) + " unknown";
        return false;
    }
    if (!isObject || parse.misfit() || format != kRecordFormat || !IsUtcTimestamp(run.start) ||
        (!run.end.empty() && !IsUtcTimestamp(run.end)) ||
        !FindByName(outcome_, kOutcomes, RecordedOutcomeName, run.outcome) ||
        (!stage_.empty() && !FindByName(stage_, kStages, StageName, run.stage))) {
        damage = "not a record";
        return false;
    }
    if (durationOutOfRange || oddFigure != nullptr) {
        damage = std::string(durationOutOfRange ? "duration" : oddFigure) + " out of range";
        return false;
    }
    run.promptsSeen = promptsSeen >= 0 ? static_cast<int>(promptsSeen) : prompts_.Seen();
    if (hasStageField) {
        run.hasStage = !stage_.empty();
    } else {
        run.hasStage = run.outcome != RecordedOutcome::NotStarted;
        run.stage = StageAfterPrompts(run.promptsSeen);
    }
    // One port however a bench spelled it: COM3, com3 and \\.\COM3 are COM3. Asked first, so
    // that the names of other systems are not copied at every line.
    if (IsComName(run.portName) || run.portName.compare(0, 4, "\\\\.\\") == 0) {
        run.portName = CanonicalComName(run.portName);
    }
    run.imageSegmentBytes = segments == kImageSegments ? segmentBytes : -1;
    run.adapter = AdapterLabel(kind_, vendorId_, productId_, serialNumber_, location_,
                               interfaceNumber, description_);
    return true;
}

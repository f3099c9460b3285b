/*
 * Turns the fault options into a FaultPlan, with one reader per option. Each reader that adds a
 * stopping fault first calls RefuseSecondStop, so a plan holds at most one prompt fault or one
 * hang-up. Noise is checked on its own and can go with either. Prompt faults pass through
 * ParsePromptNumber and SetPromptFault, which refuse a replacement that begins with the very
 * prompt it replaces. HangupOffset later turns the hang-up setting into a byte count for a segment
 * whose size is known.
 */
#include "tools/boardsim/fault_plan.h"

#include <cstdint>

#include "tools/boardsim/arg_text.h"
#include "tools/boardsim/boot_script.h"

namespace {

// Upper bound passed to ParseUnsignedArg for the offset after the colon of --hangup-in-segment.
constexpr uint64_t kMaxOffset = 0xFFFFFFFFu;
// Used when --wrong-byte-at has no byte after a colon; for example "4" alone replaces the 'X'
// prompt with '?'.
constexpr char kDefaultWrongByte = '?';

// Returns true, with the error set, when a stopping fault is already in the plan; callers stop on
// true, so a second stopping option is refused.
bool RefuseSecondStop(const FaultPlan& plan, std::string& error) {
    if (plan.HasStoppingFault()) {
        error = "only one of --silent-at, --wrong-byte-at, --id-text-at, --hangup-in-segment";
        return true;
    }
    return false;
}

// Splits "N" or "N:REST" at the first colon.
void SplitAtColon(const std::string& arg, std::string& head, std::string& rest, bool& has_rest) {
    // Without a colon, find gives npos, so head is the whole arg and rest is empty; "3:x:y" gives
    // head "3" and rest "x:y".
    size_t colon = arg.find(':');
    has_rest = colon != std::string::npos;
    head = arg.substr(0, colon);
    rest = has_rest ? arg.substr(colon + 1) : std::string();
}

bool ParsePromptNumber(const std::string& text, int& number, std::string& error) {
    uint64_t value = 0;
    // A value of 0 passes the bound but names no prompt, hence the extra test; either failure
    // replaces the error from ParseUnsignedArg with this one message.
    if (!ParseUnsignedArg(text, kPromptCount, value, error) || value < 1) {
        error = "prompt number must be 1 to 9: '" + text + "'";
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

// A replacement whose first byte is the prompt itself would not be a fault at all.
bool SetPromptFault(PromptFault fault, int number, const std::string& replacement, FaultPlan& plan,
                    std::string& error) {
    // An empty replacement skips the check. For example, prompt 3 is 'R', so --id-text-at 3:Ready
    // is refused while 3:ready is accepted.
    if (!replacement.empty() &&
        static_cast<uint8_t>(replacement[0]) == BootScriptStep(number).prompt) {
        error = "the replacement of prompt " + std::to_string(number) +
                " must not begin with the prompt byte itself";
        return false;
    }
    plan.prompt_fault = fault;
    plan.fault_prompt = number;
    plan.replacement = replacement;
    return true;
}

}  // namespace

// Without an offset the hang-up falls at half the segment, rounded down: 12345 bytes give 6172.
size_t FaultPlan::HangupOffset(size_t size) const {
    if (hangup_at_half) {
        return size / 2;
    }
    // An offset past the end is clamped to size, so the whole segment arrives first: an offset of
    // 5000 in a 2500-byte segment gives 2500.
    return hangup_offset < size ? hangup_offset : size;
}

bool AddNoise(const std::string& arg, FaultPlan& plan, std::string& error) {
    std::string bytes;
    if (!DecodeEscapes(arg, bytes, error)) {
        return false;
    }
    // The test runs on the decoded bytes, not on the option text. A later --noise replaces the
    // earlier one rather than adding to it.
    if (bytes.find('5') != std::string::npos) {
        error = "the noise must not contain '5', the first prompt";
        return false;
    }
    plan.noise = bytes;
    return true;
}

bool AddSilentAt(const std::string& arg, FaultPlan& plan, std::string& error) {
    int number = 0;
    if (RefuseSecondStop(plan, error) || !ParsePromptNumber(arg, number, error)) {
        return false;
    }
    // A silent fault carries no replacement, so the prompt-byte check in SetPromptFault has
    // nothing to compare.
    return SetPromptFault(PromptFault::kSilent, number, std::string(), plan, error);
}

bool AddWrongByteAt(const std::string& arg, FaultPlan& plan, std::string& error) {
    std::string head, rest;
    bool has_byte = false;
    SplitAtColon(arg, head, rest, has_byte);
    int number = 0;
    if (RefuseSecondStop(plan, error) || !ParsePromptNumber(head, number, error)) {
        return false;
    }
    // Holds the default for "N" alone; the size check below rejects anything other than exactly
    // one byte.
    std::string byte(1, kDefaultWrongByte);
    if (has_byte && !DecodeEscapes(rest, byte, error)) {
        return false;
    }
    if (byte.size() != 1) {
        error = "--wrong-byte-at needs exactly one byte after the colon: '" + rest + "'";
        return false;
    }
    return SetPromptFault(PromptFault::kWrongByte, number, byte, plan, error);
}

bool AddIdTextAt(const std::string& arg, FaultPlan& plan, std::string& error) {
    std::string head, rest;
    bool has_text = false;
    SplitAtColon(arg, head, rest, has_text);
    int number = 0;
    if (RefuseSecondStop(plan, error) || !ParsePromptNumber(head, number, error)) {
        return false;
    }
    std::string text;
    if (!DecodeEscapes(rest, text, error)) {
        return false;
    }
    // A text that decodes to nothing is refused, so this fault always sends at least one byte in
    // place of the prompt.
    if (text.empty()) {
        error = "--id-text-at needs N:TEXT with a text that is not empty";
        return false;
    }
    return SetPromptFault(PromptFault::kIdText, number, text, plan, error);
}

bool AddHangupInSegment(const std::string& arg, FaultPlan& plan, std::string& error) {
    std::string head, rest;
    bool has_offset = false;
    SplitAtColon(arg, head, rest, has_offset);
    uint64_t segment = 0;
    // Runs before the segment number is parsed, so a second stopping option is refused whatever
    // its argument.
    if (RefuseSecondStop(plan, error)) {
        return false;
    }
    if (!ParseUnsignedArg(head, kSegmentCount, segment, error) || segment < 1) {
        error = "segment number must be 1 to 3: '" + head + "'";
        return false;
    }
    uint64_t offset = 0;
    if (has_offset && !ParseUnsignedArg(rest, kMaxOffset, offset, error)) {
        return false;
    }
    plan.hangup_segment = static_cast<int>(segment);
    // No colon means half the segment. With a colon the parsed offset is used even when it is 0,
    // which hangs up before the segment's first byte.
    plan.hangup_at_half = !has_offset;
    plan.hangup_offset = static_cast<size_t>(offset);
    return true;
}

/*
 * Plays one boot exchange from the board's side. Run calls RunSteps, which sends the optional
 * noise and then takes each prompt number in turn: it refuses bytes the host sent too early, hands
 * over to RunFault when the fault plan replaces that prompt, or sends the prompt and receives the
 * step's answer fields in order. After the last prompt it waits for the host to close the port.
 * Each step method returns an empty StepEnd to go on or an exit status to stop, and the step's
 * report line is built up in step_text_ through Note. ReceiveSize stores the announced size in
 * sizes_, and ReceiveSegment later reads it to know how many data bytes to take.
 */
#include "tools/boardsim/board_session.h"

#include <cstdio>
#include <cstring>

#include "tools/boardsim/arg_text.h"
#include "tools/boardsim/segment_files.h"

namespace {

// How much of what the host should not have sent is read and quoted.
constexpr size_t kQuotedBytes = 64;

// "0x" plus eight hex digits and the terminator take 11 bytes, which fits in 16; for example, 26
// becomes "0x0000001A".
std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

std::string Describe(const std::string& bytes) {
    return DescribeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Describe(uint8_t byte) {
    return DescribeBytes(&byte, 1);
}

double SecondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

}  // namespace

// A failed save is reported when it happens but does not stop the exchange. Only here does it turn
// a completed or fault-observed exit into kExitLocalFailure, leaving protocol, time-out and
// hang-up exits unchanged.
BoardExit BoardSession::Run() {
    BoardExit exit = RunSteps();
    if (save_failed_ && (exit == kExitCompleted || exit == kExitFaultObserved)) {
        return kExitLocalFailure;
    }
    return exit;
}

BoardExit BoardSession::RunSteps() {
    if (StepEnd end = SendNoise()) {
        return *end;
    }
    // Prompt numbers run from 1 to kPromptCount. A prompt replaced by the fault ends the exchange,
    // so no later prompt is sent.
    for (int number = 1; number <= kPromptCount; ++number) {
        if (StepEnd end = RefuseEarlyBytes(number)) {
            return *end;
        }
        if (options_.faults.ReplacesPrompt(number)) {
            return RunFault(number);
        }
        if (StepEnd end = RunStep(number)) {
            return *end;
        }
    }
    return AwaitHostClose(kExitCompleted, "the last prompt");
}

BoardSession::StepEnd BoardSession::SendNoise() {
    const std::string& noise = options_.faults.noise;
    if (noise.empty()) {
        return std::nullopt;
    }
    // Set before sending, so that a failed send is reported under "noise".
    step_text_ = "noise";
    if (StepEnd end = SendBytes(reinterpret_cast<const uint8_t*>(noise.data()), noise.size())) {
        return end;
    }
    report_.Line("noise: sent %zu bytes: %s", noise.size(), Describe(noise).c_str());
    return std::nullopt;
}

BoardSession::StepEnd BoardSession::RunStep(int number) {
    const ScriptStep& step = BootScriptStep(number);
    step_text_ = "step " + std::to_string(number) + ": sent " + Describe(step.prompt);
    // Reset so that the first Note of this step writes "; received" rather than ", ".
    fields_noted_ = 0;
    if (StepEnd end = SendBytes(&step.prompt, 1)) {
        return end;
    }
    ++prompts_sent_;
    auto prompted = SteadyClock::now();
    // One deadline covers all of the step's fields together, not each field on its own. Steps
    // where the host asks the operator use key_timeout_s instead of timeout_s.
    int limit = step.host_asks_operator ? options_.key_timeout_s : options_.timeout_s;
    Deadline deadline = DeadlineAfterSeconds(limit);
    for (int i = 0; i < step.field_count; ++i) {
        if (StepEnd end = ReceiveField(step.fields[i], deadline)) {
            return end;
        }
    }
    if (step.field_count == 0) {
        step_text_ += "; nothing expected";
    }
    if (step.host_asks_operator) {
        char waited[64];
        std::snprintf(waited, sizeof waited, " (%.3f s after the prompt: the operator's answer)",
                      SecondsSince(prompted));
        step_text_ += waited;
    }
    report_.Line("%s", step_text_.c_str());
    return std::nullopt;
}

void BoardSession::Note(const std::string& text) {
    // The first note of a step opens with "; received ", and later ones follow a comma; an address
    // and then a size give "...; received address 0x00001000, size 512".
    step_text_ += fields_noted_++ == 0 ? "; received " : ", ";
    step_text_ += text;
}

BoardSession::StepEnd BoardSession::ReceiveField(const AnswerField& field,
                                                 const Deadline& deadline) {
    switch (field.kind) {
        case AnswerKind::kBytes:
            return ReceiveBytes(field.bytes, deadline);
        case AnswerKind::kAddress:
            return ReceiveAddress(field.address, deadline);
        case AnswerKind::kSize:
            return ReceiveSize(field.segment, deadline);
        case AnswerKind::kSegmentData:
            return ReceiveSegment(field.segment, deadline);
    }
    return std::nullopt;
}

// Each byte is checked as it comes, so that a wrong one is told at once.
BoardSession::StepEnd BoardSession::ReceiveBytes(const char* expected, const Deadline& deadline) {
    // The expected answer ends at its first zero byte, so an answer field can never contain one.
    size_t length = std::strlen(expected);
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = 0;
        size_t got = 0;
        // Reading one byte at a time makes i exact: on a failure it counts the bytes matched so
        // far, and on a mismatch it gives the wrong byte's position.
        PtyStatus status = line_.Receive(&byte, 1, deadline, got);
        if (status != PtyStatus::kOk) {
            return Incomplete(status, "the answer " + Describe(expected), i, length);
        }
        if (byte != static_cast<uint8_t>(expected[i])) {
            return Broken("expected " + Describe(static_cast<uint8_t>(expected[i])) +
                          " as answer byte " + std::to_string(i + 1) + " of " +
                          std::to_string(length) + ", received " + Describe(byte));
        }
    }
    Note(length == 1 ? Describe(expected) : "\"" + std::string(expected) + "\"");
    return std::nullopt;
}

BoardSession::StepEnd BoardSession::ReceiveNumber(const std::string& what, const Deadline& deadline,
                                                  uint32_t& value) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    size_t got = 0;
    PtyStatus status = line_.Receive(bytes, sizeof bytes, deadline, got);
    if (status != PtyStatus::kOk) {
        // got says how many of the four bytes arrived before the wait ended, and it goes into the
        // report line.
        return Incomplete(status, what, got, sizeof bytes);
    }
    // Little-endian: the bytes 00 02 00 00 give 512. The last byte is cast first because a
    // promoted byte of 0x80 or more, shifted by 24 as an int, would overflow.
    value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return std::nullopt;
}

BoardSession::StepEnd BoardSession::ReceiveAddress(uint32_t expected, const Deadline& deadline) {
    uint32_t address = 0;
    if (StepEnd end = ReceiveNumber("the address field", deadline, address)) {
        return end;
    }
    if (address != expected) {
        return Broken("expected address " + Hex32(expected) + ", received " + Hex32(address));
    }
    Note("address " + Hex32(address));
    return std::nullopt;
}

BoardSession::StepEnd BoardSession::ReceiveSize(int segment, const Deadline& deadline) {
    uint32_t size = 0;
    std::string which = "segment " + std::to_string(segment);
    if (StepEnd end = ReceiveNumber("the size field of " + which, deadline, size)) {
        return end;
    }
    // The limit is checked before the expected size, so an oversized value is reported as above
    // the limit even when check_sizes is set.
    if (size > kMaxSegmentSize) {
        return Broken("size " + std::to_string(size) + " of " + which + " is above the limit of " +
                      std::to_string(kMaxSegmentSize) + " bytes");
    }
    // Segments are numbered from 1, so segment 1 uses index 0.
    uint32_t expected = options_.expected_sizes[segment - 1];
    if (options_.check_sizes && size != expected) {
        return Broken("expected size " + std::to_string(expected) + " of " + which + ", received " +
                      std::to_string(size));
    }
    // The size is stored only after both checks pass.
    sizes_[segment - 1] = size;
    Note("size " + std::to_string(size));
    return std::nullopt;
}

// The size field comes before the data in every step, so the size is known here.
BoardSession::StepEnd BoardSession::ReceiveSegment(int segment, const Deadline& deadline) {
    const FaultPlan& faults = options_.faults;
    std::vector<uint8_t>& data = segments_[segment - 1];
    // With no stored size, the segment is taken as zero bytes long.
    size_t size = sizes_[segment - 1].value_or(0);
    bool hang_up = faults.HangsUpInSegment(segment);
    // A hang-up fault in this segment cuts the read short at the offset the plan derives from the
    // announced size.
    size_t wanted = hang_up ? faults.HangupOffset(size) : size;
    std::string which = "segment " + std::to_string(segment);
    // The buffer is sized and zeroed first so that Receive can fill it in place.
    data.assign(wanted, 0);
    size_t got = 0;
    PtyStatus status = line_.Receive(data.data(), wanted, deadline, got);
    if (status != PtyStatus::kOk) {
        return Incomplete(status, which, got, wanted);
    }
    if (hang_up) {
        Note(std::to_string(wanted) + " of " + std::to_string(size) + " bytes of " + which);
        report_.Line("%s; hung up there (injected)", step_text_.c_str());
        // The board hangs up right after the report line and stops without waiting for the host to
        // close the port.
        line_.HangUp();
        return kExitFaultObserved;
    }
    Note(which + " (" + std::to_string(size) + " bytes)");
    // Only a segment received in full is saved.
    SaveIfAsked(segment);
    return std::nullopt;
}

void BoardSession::SaveIfAsked(int segment) {
    std::string error;
    if (!options_.save_dir.empty() &&
        !SaveSegment(options_.save_dir, segment, segments_[segment - 1], error)) {
        report_.Line("%s", error.c_str());
        save_failed_ = true;
    }
}

BoardSession::StepEnd BoardSession::SendBytes(const uint8_t* bytes, size_t count) {
    PtyStatus status = line_.Send(bytes, count);
    if (status != PtyStatus::kOk) {
        // Sending has no byte count: a wanted value of 0 leaves the count out of the report.
        return Incomplete(status, "sending", 0, 0);
    }
    return std::nullopt;
}

BoardSession::StepEnd BoardSession::RefuseEarlyBytes(int number) {
    if (!line_.InputPending()) {
        return std::nullopt;
    }
    // At most kQuotedBytes bytes are read and quoted; the current time is passed as the deadline.
    uint8_t bytes[kQuotedBytes];
    size_t got = 0;
    line_.ReceiveAny(bytes, sizeof bytes, SteadyClock::now(), got);
    report_.Line("before prompt %d: the host sent %s where nothing was expected", number,
                 DescribeBytes(bytes, got).c_str());
    // Any early byte ends the exchange as a protocol break, whatever it is.
    return kExitProtocolBroken;
}

BoardExit BoardSession::RunFault(int number) {
    const FaultPlan& faults = options_.faults;
    const std::string& bytes = faults.replacement;
    uint8_t prompt = BootScriptStep(number).prompt;
    step_text_ = "step " + std::to_string(number) + ": sent ";
    // An empty replacement sends nothing, so the prompt is simply withheld.
    step_text_ += bytes.empty() ? "nothing" : Describe(bytes);
    step_text_ += " in place of " + Describe(prompt) + " (injected)";
    if (StepEnd end = SendBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        return *end;
    }
    report_.Line("%s; waiting for the host to give up", step_text_.c_str());
    return AwaitHostClose(kExitFaultObserved, "the injected fault");
}

BoardExit BoardSession::AwaitHostClose(BoardExit on_close, const char* after) {
    auto since = SteadyClock::now();
    uint8_t bytes[kQuotedBytes];
    size_t got = 0;
    // Any byte the host sends now breaks the protocol; a close of the port returns on_close.
    switch (line_.ReceiveAny(bytes, sizeof bytes, DeadlineAfterSeconds(options_.timeout_s), got)) {
        case PtyStatus::kOk:
            report_.Line("after %s: the host sent %s where nothing was expected", after,
                         DescribeBytes(bytes, got).c_str());
            return kExitProtocolBroken;
        case PtyStatus::kHangup:
            report_.Line("the host closed the port %.3f s after %s", SecondsSince(since), after);
            return on_close;
        case PtyStatus::kTimeout:
            report_.Line("the host still holds the port open %d s after %s", options_.timeout_s,
                         after);
            // A host that keeps the port open after the last prompt still counts as completed;
            // after an injected fault, it counts as a time-out.
            return on_close == kExitCompleted ? kExitCompleted : kExitTimeoutOrHangup;
        case PtyStatus::kFailure:
            break;
    }
    report_.Line("after %s: reading the pseudo-terminal failed", after);
    return kExitLocalFailure;
}

BoardSession::StepEnd BoardSession::Incomplete(PtyStatus status, const std::string& what,
                                               size_t got, size_t wanted) {
    std::string counts;
    // Without a wanted count, the report line carries no "got of wanted" part.
    if (wanted > 0) {
        counts = " (" + std::to_string(got) + " of " + std::to_string(wanted) + " bytes)";
    }
    const char* text = step_text_.c_str();
    switch (status) {
        case PtyStatus::kTimeout:
            report_.Line("%s; time limit reached waiting for %s%s", text, what.c_str(),
                         counts.c_str());
            return kExitTimeoutOrHangup;
        case PtyStatus::kHangup:
            report_.Line("%s; the host closed the port during %s%s", text, what.c_str(),
                         counts.c_str());
            return kExitTimeoutOrHangup;
        case PtyStatus::kOk:
        case PtyStatus::kFailure:
            break;
    }
    // kFailure, and kOk if it is passed, end here as a local failure without the byte counts.
    report_.Line("%s; the pseudo-terminal failed during %s", text, what.c_str());
    return kExitLocalFailure;
}

BoardSession::StepEnd BoardSession::Broken(const std::string& what) {
    report_.Line("%s; %s", step_text_.c_str(), what.c_str());
    return kExitProtocolBroken;
}

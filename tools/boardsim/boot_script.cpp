/*
 * Builds the boot monitor's nine-step script as a compile-time table and returns its steps by
 * prompt number. Each step pairs a prompt byte with up to three answer fields. The small helpers
 * below build those fields and set only the member their kind reads. Slots past field_count hold
 * kUnused.
 */
#include "tools/boardsim/boot_script.h"

namespace {

// Each helper fills the one member its kind uses and zeroes or nulls the rest, so a table entry
// reads as its kind alone.
constexpr AnswerField Bytes(const char* bytes) {
    return {AnswerKind::kBytes, bytes, 0, 0};
}
constexpr AnswerField Address(uint32_t address) {
    return {AnswerKind::kAddress, nullptr, address, 0};
}
constexpr AnswerField Size(int segment) {
    return {AnswerKind::kSize, nullptr, 0, segment};
}
constexpr AnswerField Data(int segment) {
    return {AnswerKind::kSegmentData, nullptr, 0, segment};
}
constexpr AnswerField kUnused = Bytes("");

// After the first 't' the host only waits for the second one.
constexpr std::array<ScriptStep, kPromptCount> kBootScript = {{
    {'5', false, 1, {Bytes("A"), kUnused, kUnused}},
    {'5', false, 1, {Bytes("U3"), kUnused, kUnused}},
    {'R', false, 3, {Address(kLoaderAddress), Size(1), Data(1)}},
    {'X', true, 3, {Bytes("p"), Address(kMainAddress), Size(2)}},
    {'o', false, 1, {Data(2), kUnused, kUnused}},
    {'t', false, 0, {kUnused, kUnused, kUnused}},
    {'t', false, 3, {Bytes("Fill"), Address(kMainAddress), Size(3)}},
    {'Z', false, 1, {Data(3), kUnused, kUnused}},
    {'O', false, 0, {kUnused, kUnused, kUnused}},
}};

}  // namespace

// Prompt 1 maps to index 0 and prompt 9 to the last entry, so the caller must keep the number
// within 1 to kPromptCount.
const ScriptStep& BootScriptStep(int prompt_number) {
    return kBootScript[prompt_number - 1];
}

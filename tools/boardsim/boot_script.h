// The boot monitor's side of the exchange as a fixed script: nine prompts, and after each
// what the host must send before the next one.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPromptCount = 9;
constexpr int kSegmentCount = 3;
constexpr uint32_t kLoaderAddress = 0;
constexpr uint32_t kMainAddress = 0x80000004;
// A size field above this is taken for a broken one rather than waited out.
constexpr uint32_t kMaxSegmentSize = 64u << 20;

enum class AnswerKind {
    kBytes,        // fixed command bytes
    kAddress,      // a 4-byte load address, least significant byte first
    kSize,         // a 4-byte segment size, least significant byte first
    kSegmentData,  // as many bytes as the segment's size field announced
};

struct AnswerField {
    AnswerKind kind;
    const char* bytes;  // kBytes
    uint32_t address;   // kAddress
    int segment;        // kSize, kSegmentData: 1 to 3
};

struct ScriptStep {
    uint8_t prompt;
    // The host asks its operator a question before it answers: no limit on the wait.
    bool host_asks_operator;
    int field_count;
    std::array<AnswerField, 3> fields;
};

// Prompt numbers run from 1 to kPromptCount.
const ScriptStep& BootScriptStep(int prompt_number);

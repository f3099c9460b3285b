// Fault injection: what the simulated board does wrong on purpose, read from its options.
// At most one fault stops the exchange; noise before the first prompt goes with any of them.
#pragma once

#include <cstddef>
#include <string>

enum class PromptFault {
    kNone,
    kSilent,     // nothing in place of the prompt
    kWrongByte,  // one other byte in place of the prompt
    kIdText,     // an identification text in place of the prompt
};

struct FaultPlan {
    std::string noise;  // sent before the first prompt; holds no '5'

    PromptFault prompt_fault = PromptFault::kNone;
    int fault_prompt = 0;     // 1 to 9 when prompt_fault is set
    std::string replacement;  // the wrong byte or the identification text

    int hangup_segment = 0;  // 1 to 3: hang up inside that segment; 0: never
    bool hangup_at_half = true;
    size_t hangup_offset = 0;

    bool HasStoppingFault() const {
        return prompt_fault != PromptFault::kNone || hangup_segment != 0;
    }
    bool ReplacesPrompt(int prompt_number) const {
        return prompt_fault != PromptFault::kNone && fault_prompt == prompt_number;
    }
    bool HangsUpInSegment(int segment) const { return segment == hangup_segment; }
    // The bytes of that segment, of `size` bytes, after which the line is hung up.
    size_t HangupOffset(size_t size) const;
};

// Option readers; each adds one fault to the plan or says why it cannot.
bool AddNoise(const std::string& arg, FaultPlan& plan, std::string& error);
bool AddSilentAt(const std::string& arg, FaultPlan& plan, std::string& error);
bool AddWrongByteAt(const std::string& arg, FaultPlan& plan, std::string& error);
bool AddIdTextAt(const std::string& arg, FaultPlan& plan, std::string& error);
bool AddHangupInSegment(const std::string& arg, FaultPlan& plan, std::string& error);

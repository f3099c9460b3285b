// One input of the exchange fuzzer played as the board against a whole repair run (the
// scripted port, a test window, the key prompt answered at once, pauses on the virtual
// clock), and the run checked against the rules: one final event and one outcome, every
// resource released, within the waits' budgets, success only after the nine prompts in
// order, and the writes, transcript and failure text that the input calls for, and the
// window told of a port's device that went away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ExchangeCaseResult {
    std::string violation;  // empty when the run kept every rule
    bool succeeded = false;
    int promptsAccepted = 0;
};

ExchangeCaseResult RunExchangeCase(const uint8_t* data, size_t size);

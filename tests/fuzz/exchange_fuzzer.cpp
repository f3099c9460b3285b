// libFuzzer target: the fuzzer's input plays the board against a whole repair run
// (tests/fuzz/board_input.h tells how it is read); any rule the run breaks aborts.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/exchange_case.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ExchangeCaseResult result = RunExchangeCase(data, size);
    if (!result.violation.empty()) {
        std::fprintf(stderr, "exchange fuzzer: %s\n", result.violation.c_str());
        std::abort();
    }
    return 0;
}

// The exchange fuzzer's corpus replayed in the test builds, so that every input also runs
// under ThreadSanitizer and AddressSanitizer; and a few inputs whose end is known, to keep
// the fuzzer's reading of its input and its rules honest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/exchange_case.h"

namespace {

namespace fs = std::filesystem;

// Hands over the string's bytes with size() as the length, so NUL bytes inside an input count as
// input like any other.
ExchangeCaseResult Play(const std::string& input) {
    return RunExchangeCase(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(ExchangeCorpus, EveryInputKeepsTheRules) {
    int inputs = 0;
    // REPAIRVELD_EXCHANGE_CORPUS is a folder path defined by the build; each file in it is read
    // whole in binary mode, and its name is streamed into the failure message.
    for (const fs::directory_entry& entry : fs::directory_iterator(REPAIRVELD_EXCHANGE_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file), {}};
        EXPECT_EQ(Play(input).violation, "") << entry.path().filename();
        ++inputs;
    }
    // Needs more than ten inputs, so that an empty or misplaced corpus folder cannot pass unseen.
    EXPECT_GT(inputs, 10);
}

struct KnownEnd {
    const char* what;
    std::string input;
    int promptsAccepted;
};

TEST(ExchangeCorpus, InputsWithAKnownEnd) {
    const std::string silence10 = "\xFF\x0A";
    // Inputs that hold a NUL character are built with std::string(1, '\0') or an explicit length
    // of 4, because a plain literal turned into a std::string would end at the first NUL.
    const KnownEnd cases[] = {
        {"nothing at all", std::string(1, '\0'), 0},
        {"the nine prompts", std::string("\x39") + "55RXottZO", 9},
        {"the nine prompts, each after silence, outwaiting the worker",
         std::string("\x7F") + silence10 + "5" + silence10 + "5" + silence10 + "R" + silence10 +
             "X" + silence10 + "o" + silence10 + "t" + silence10 + "t" + silence10 + "Z" +
             silence10 + "O",
         9},
        {"a banner first, with 0xFF in it",
         "\x15"
         "Boot\xFF\xFF\r\n55RXottZO",
         9},
        {"a prompt twice",
         "\x2A"
         "555RXottZO",
         2},
        {"noise past the drop limit",
         std::string("\x00"
                     "a\xFF\xFE",
                     4) +
             "55RXottZO",
         0},
        {"wait 2 silent beyond its budget", std::string(1, '\0') + "5\xFF\x31\xFF\x01" + "5RXottZO",
         1},
        {"the adapter pulled out after 'o'", "\xB9" "55RXo", 5},
        {"wait 2 silent just within its budget", std::string(1, '\0') + "5\xFF\x31" + "5RXottZO",
         9},
    };
    for (const KnownEnd& known : cases) {
        const ExchangeCaseResult result = Play(known.input);
        EXPECT_EQ(result.violation, "") << known.what;
        EXPECT_EQ(result.promptsAccepted, known.promptsAccepted) << known.what;
        // Success is expected exactly when all nine prompts were accepted, and never with fewer.
        EXPECT_EQ(result.succeeded, known.promptsAccepted == 9) << known.what;
    }
}

}  // namespace

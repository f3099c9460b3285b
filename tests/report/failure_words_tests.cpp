// The failures' Russian plural forms and the words for where failures stopped.
#include "report/failure_words.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The noun's form follows the last digits. A last digit of 1 gives неудача and 2 to 4 give
// неудачи, except when the last two digits are 11 to 14, which give неудач like every other
// number. So 101 takes неудача, 111 and 112 take неудач, and 122 takes неудачи.
TEST(FailuresCount, TakesTheNounsFormOfItsLastDigits) {
    const std::vector<std::pair<int64_t, std::string>> cases = {
        {0, u8"0 неудач"},       {1, u8"1 неудача"},     {2, u8"2 неудачи"},
        {4, u8"4 неудачи"},      {5, u8"5 неудач"},      {10, u8"10 неудач"},
        {11, u8"11 неудач"},     {12, u8"12 неудач"},    {14, u8"14 неудач"},
        {15, u8"15 неудач"},     {21, u8"21 неудача"},   {22, u8"22 неудачи"},
        {25, u8"25 неудач"},     {101, u8"101 неудача"}, {111, u8"111 неудач"},
        {112, u8"112 неудач"},   {122, u8"122 неудачи"}, {1000, u8"1000 неудач"},
        {1001, u8"1001 неудача"}};
    for (const auto& [count, words] : cases) {
        EXPECT_EQ(FailuresCount(count), words) << count;
    }
}

// Makes a stop reached inside the exchange after the given number of prompts. The stops of the
// "BeforeTheExchange" case put false there instead.
RunStop Prompts(int seen) {
    return RunStop{true, seen};
}

// Each failure pairs a stop with how many times it is added. The words are the expected text,
// which is empty when nothing was added.
struct StopsCase {
    const char* name;
    std::vector<std::pair<RunStop, int64_t>> failures;
    std::string words;
};

class StopWords : public testing::TestWithParam<StopsCase> {};

// The tally counts every stop as often as its case says. The words then name the most common stop,
// its count and the total, as in 4 из 7.
TEST_P(StopWords, NameTheMostCommonStop) {
    StopTally stops;
    for (const auto& [stop, count] : GetParam().failures) {
        for (int64_t i = 0; i < count; ++i) {
            stops.Add(stop);
        }
    }
    EXPECT_EQ(StopsInWords(stops), GetParam().words);
}

// In the first-answer case, 0 and 1 prompts together make 4 of 7 and so beat the 3 failures at 4
// prompts. In a tie, as with 2 at 5 prompts against 2 at 3, the earlier stop is the one named.
INSTANTIATE_TEST_SUITE_P(
    Stops, StopWords,
    testing::Values(
        StopsCase{"None", {}, ""},
        // A station's run starts after the first '5': it stops at 1 when 'A' goes unanswered;
        // a single run whose board never spoke stops at 0. Both before the first answer.
        StopsCase{"FirstPromptOnly", {{Prompts(1), 21}}, u8"21 из 21 — до первого ответа платы"},
        StopsCase{"NoPromptAndFirstOneAreOneStop",
                  {{Prompts(0), 2}, {Prompts(1), 2}, {Prompts(4), 3}},
                  u8"4 из 7 — до первого ответа платы"},
        StopsCase{"AnswerToU3", {{Prompts(2), 1}}, u8"1 из 1 — до 2-го ответа платы («R»)"},
        StopsCase{"AfterTheFirstLoader",
                  {{Prompts(3), 5}, {Prompts(1), 2}},
                  u8"5 из 7 — до 3-го ответа платы («X»)"},
        StopsCase{"SecondT", {{Prompts(6), 1}}, u8"1 из 1 — до 6-го ответа платы («t»)"},
        StopsCase{"LastPrompt", {{Prompts(8), 1}}, u8"1 из 1 — до 8-го ответа платы («O»)"},
        StopsCase{"AllNine", {{Prompts(9), 1}}, u8"1 из 1 — после последнего ответа платы"},
        StopsCase{"BeforeTheExchange", {{RunStop{false, 0}, 3}}, u8"3 из 3 — до начала обмена"},
        StopsCase{"TieTakesTheEarliest",
                  {{Prompts(5), 2}, {Prompts(3), 2}},
                  u8"2 из 4 — до 3-го ответа платы («X»)"},
        // Prompts out of range count at the nearest end, never outside the tally.
        StopsCase{"PromptsOutOfRange",
                  {{Prompts(-3), 1}, {Prompts(40), 2}},
                  u8"2 из 3 — после последнего ответа платы"}),
    [](const testing::TestParamInfo<StopsCase>& info) { return std::string(info.param.name); });

}  // namespace

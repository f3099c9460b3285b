// The bench window's keys: a slot's key answers its row and is never anything else, with a
// row or without one; Enter answers the one asking row and opens nothing while any row asks.
#include <gtest/gtest.h>

#include <ostream>

#include "bench/bench_keys.h"

namespace {

constexpr unsigned kEnter = 0x0D;
constexpr unsigned kNumpad3 = 0x63;
constexpr unsigned kTab = 0x09;

struct KeyCase {
    const char* what;
    unsigned key;
    bool controlOrAlt;
    int rows;
    bool asking;
    KeyChoice choice;
};

void PrintTo(const KeyCase& c, std::ostream* out) {
    *out << c.what;
}

class BenchKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(BenchKeys, ChooseWhatTheKeyIsFor) {
    const KeyCase& c = GetParam();
    const KeyChoice choice = ChooseKeyUse(c.key, c.controlOrAlt, c.rows, c.asking);
    EXPECT_EQ(choice.use, c.choice.use) << c.what;
    EXPECT_EQ(choice.slot, c.choice.slot) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchKeys,
    testing::Values(
        KeyCase{"digit of a row", '1', false, 4, false, {KeyUse::AnswerSlot, 1}},
        KeyCase{"numeric keypad", kNumpad3, false, 4, true, {KeyUse::AnswerSlot, 3}},
        KeyCase{"letter of slot 10", 'A', false, 16, false, {KeyUse::AnswerSlot, 10}},
        // «п» on a Russian keyboard: it must not reach «Открыть &папку».
        KeyCase{"slot g without its row", 'G', false, 4, false, {KeyUse::Swallow, 0}},
        KeyCase{"digit without its row", '9', false, 2, true, {KeyUse::Swallow, 0}},
        KeyCase{"a key that is no slot's", 'H', false, 16, false, {KeyUse::PassOn, 0}},
        KeyCase{"Tab moves the focus", kTab, false, 4, true, {KeyUse::PassOn, 0}},
        KeyCase{"Alt or Ctrl with a slot key", 'G', true, 16, true, {KeyUse::PassOn, 0}},
        KeyCase{"Enter, no row asking", kEnter, false, 4, false, {KeyUse::PassOn, 0}},
        // Two rows asking: Enter answers neither and presses no focused button.
        KeyCase{"Enter, rows asking", kEnter, false, 4, true, {KeyUse::AnswerTheAsking, 0}}));

}  // namespace

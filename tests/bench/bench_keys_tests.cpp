// The bench window's keys: a slot's key answers its row and is never anything else, with a
// row or without one; Enter answers the one asking row and opens nothing while any row asks;
// Shift with a slot's key is «Проверено» on its row.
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
    bool shift;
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
    const KeyChoice choice = ChooseKeyUse(c.key, c.controlOrAlt, c.shift, c.rows, c.asking);
    EXPECT_EQ(choice.use, c.choice.use) << c.what;
    EXPECT_EQ(choice.slot, c.choice.slot) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BenchKeys,
    testing::Values(
        KeyCase{"digit of a row", '1', false, false, 4, false, {KeyUse::AnswerSlot, 1}},
        KeyCase{"numeric keypad", kNumpad3, false, false, 4, true, {KeyUse::AnswerSlot, 3}},
        KeyCase{"letter of slot 10", 'A', false, false, 16, false, {KeyUse::AnswerSlot, 10}},
        // «п» on a Russian keyboard: it must not reach «Открыть &папку».
        KeyCase{"slot g without its row", 'G', false, false, 4, false, {KeyUse::Swallow, 0}},
        KeyCase{"digit without its row", '9', false, false, 2, true, {KeyUse::Swallow, 0}},
        KeyCase{"a key that is no slot's", 'H', false, false, 16, false, {KeyUse::PassOn, 0}},
        KeyCase{"Tab moves the focus", kTab, false, false, 4, true, {KeyUse::PassOn, 0}},
        KeyCase{"Alt or Ctrl with a slot key", 'G', true, false, 16, true, {KeyUse::PassOn, 0}},
        KeyCase{"Enter, no row asking", kEnter, false, false, 4, false, {KeyUse::PassOn, 0}},
        KeyCase{"Shift with a row's digit", '2', false, true, 4, true, {KeyUse::CheckedSlot, 2}},
        KeyCase{
            "Shift with a row's letter", 'B', false, true, 16, false, {KeyUse::CheckedSlot, 11}},
        KeyCase{"Shift with a key of no row", 'G', false, true, 4, false, {KeyUse::Swallow, 0}},
        KeyCase{"Ctrl and Shift with a slot key", '2', true, true, 4, false, {KeyUse::PassOn, 0}},
        // Two rows asking: Enter answers neither and presses no focused button.
        KeyCase{
            "Enter, rows asking", kEnter, false, false, 4, true, {KeyUse::AnswerTheAsking, 0}}));

}  // namespace

// ExcessFailureP against p-values worked out exactly, and the counts it must refuse.
#include "report/exact_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct TableCase {
    const char* name;
    int64_t failed;
    int64_t runs;
    int64_t restFailed;
    int64_t restRuns;
    double p;
};

class ExactValues : public testing::TestWithParam<TableCase> {};

// The values were worked out with exact integers in Python, independently of this code:
//   N = runs + rest_runs, K = failed + rest_failed
//   p = Fraction(sum(comb(K, x) * comb(N - K, runs - x) for x in range(failed, min(runs, K) + 1)),
//                comb(N, runs))
// and printed as float(p), which rounds the fraction correctly.
TEST_P(ExactValues, MatchTheExactFraction) {
    const TableCase& c = GetParam();
    const std::optional<double> p = ExcessFailureP(c.failed, c.runs, c.restFailed, c.restRuns);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(*p, c.p, c.p * 1e-9) << *p;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ExactValues,
    testing::Values(
        // A port behind a bad cable on a bench of 900 runs.
        TableCase{"BadCable", 21, 30, 32, 870, 1.9521423765344116e-21},
        // Three failures in a row against one in 24: not yet below 0.001 on its own.
        TableCase{"ThreeInARow", 3, 3, 1, 24, 0.0013675213675213675},
        TableCase{"HalfOfTen", 5, 10, 5, 100, 0.00042252747616854043},
        TableCase{"TenOfTen", 10, 10, 30, 600, 4.644001832081933e-13},
        TableCase{"NineOfEleven", 9, 11, 5, 200, 5.477090120682898e-11},
        TableCase{"OneRunEachSide", 1, 1, 0, 1, 0.5},
        // Every failure here, none in the rest: 1 / C(110, 10).
        TableCase{"OnlyHereFailed", 10, 10, 0, 100, 2.1323036126913318e-14},
        TableCase{"AboveThePeak", 2, 12, 10, 100, 0.3773968644268923},
        // Below the peak: one minus the lower tail.
        TableCase{"BelowThePeak", 1, 20, 50, 100, 0.9999960752505703},
        // A workshop's years: a million runs.
        TableCase{"MillionRuns", 150, 10000, 9000, 1000000, 4.913034814886932e-09},
        TableCase{"MillionRunsLikeTheRest", 95, 10000, 9000, 1000000, 0.3132473268233912},
        TableCase{"FourMillionRuns", 700, 60000, 40000, 4000000, 3.859994151726339e-05}),
    [](const testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

struct EdgeCase {
    const char* name;
    int64_t failed;
    int64_t runs;
    int64_t restFailed;
    int64_t restRuns;
    std::optional<double> p;
};

class Edges : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, GiveOneNothingOrTheirValue) {
    const EdgeCase& c = GetParam();
    const std::optional<double> p = ExcessFailureP(c.failed, c.runs, c.restFailed, c.restRuns);
    ASSERT_EQ(p.has_value(), c.p.has_value());
    if (p) {
        EXPECT_FALSE(std::isnan(*p));
        EXPECT_NEAR(*p, *c.p, 1e-12);
    }
}

constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Counts, Edges,
    testing::Values(EdgeCase{"NoRuns", 0, 0, 0, 0, 1.0}, EdgeCase{"NoRunsHere", 0, 0, 5, 100, 1.0},
                    EdgeCase{"NoRest", 7, 10, 0, 0, 1.0},
                    EdgeCase{"NothingFailed", 0, 10, 0, 100, 1.0},
                    EdgeCase{"EverythingFailed", 10, 10, 100, 100, 1.0},
                    EdgeCase{"ManyRunsNoneFailed", 0, 1000000, 0, 1000000, 1.0},
                    EdgeCase{"MoreFailedThanRuns", 11, 10, 0, 100, std::nullopt},
                    EdgeCase{"MoreRestFailedThanRest", 1, 10, 101, 100, std::nullopt},
                    EdgeCase{"NegativeFailed", -1, 10, 0, 100, std::nullopt},
                    EdgeCase{"NegativeRuns", 0, -10, 0, 100, std::nullopt},
                    EdgeCase{"NegativeRest", 0, 10, 0, -100, std::nullopt},
                    EdgeCase{"MostRuns", 0, kHuge, 0, kHuge, std::nullopt},
                    EdgeCase{"AllMostRunsFailed", kHuge, kHuge, kHuge, kHuge, std::nullopt},
                    EdgeCase{"JustAboveTheLimit", 1, kMostTestedRuns + 1, 0, 1, std::nullopt}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// A place that fails far more than a rest of millions: the tail lies below the smallest
// double and is given as 0, never as a NaN or a negative.
TEST(ExcessFailure, TailBelowTheSmallestDoubleIsZero) {
    const std::optional<double> p = ExcessFailureP(100000, 100000, 0, 3000000);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, 0.0);
}

}  // namespace

// The exact test behind every "fails more often than the rest" of the report and the bench:
// Fisher's exact test, one-sided, of the table "this place's failed and ok runs against the
// rest's". Worked out from log-gamma with the tail summed relative to its largest term, so
// that counts of millions (a workshop's years of records) keep their precision.
#pragma once

#include <cstdint>
#include <optional>

// Counts above this are refused: no records file holds that many runs, and log-gamma would
// no longer tell neighbouring counts apart.
constexpr int64_t kMostTestedRuns = int64_t{1} << 40;

// The chance that a place no worse than the rest fails at least `failed` times in its `runs`
// runs, when all the failures (failed + restFailed among runs + restRuns) fell on the runs at
// random: the upper tail of the hypergeometric distribution, between 0 and 1 (0 when it lies
// below the smallest double). 1 when either side has no runs or nothing failed. No value for
// counts runs cannot give: negative, more failed than runs, or above kMostTestedRuns.
std::optional<double> ExcessFailureP(int64_t failed, int64_t runs, int64_t restFailed,
                                     int64_t restRuns);

// The table's failures, drawn at random, follow the hypergeometric distribution: of all N
// runs with K failures, a place's n runs hold x failures with probability
// C(K, x) C(N - K, n - x) / C(N, n). Its terms rise to a single peak (the mode) and fall:
// a tail that starts beyond the peak is summed outwards from its first term, relative to it,
// until the terms no longer change the sum; a tail that takes in the peak is one minus the
// other tail, summed the same way. Neighbouring terms' ratio is exact in doubles, and only
// the first term needs log-gamma.
#include "report/exact_test.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A term too small to change a sum of terms no smaller than 1.
constexpr double kNegligible = std::numeric_limits<double>::epsilon() / 4;

// In long double: the log-gammas of millions differ by far less than they are large, and
// a double's last digit of 10^7 would already be a relative error of 10^-9 in the p-value.
long double LogChoose(double n, double k) {
    const long double top = n;
    const long double chosen = k;
    return std::lgamma(top + 1) - std::lgamma(chosen + 1) - std::lgamma(top - chosen + 1);
}

struct Hypergeometric {
    double all;       // N
    double failures;  // K
    double drawn;     // n

    long double LogTerm(double x) const {
        return LogChoose(failures, x) + LogChoose(all - failures, drawn - x) -
               LogChoose(all, drawn);
    }
    // term(x + 1) / term(x)
    double RatioUp(double x) const {
        return (failures - x) * (drawn - x) / ((x + 1) * (all - failures - drawn + x + 1));
    }
    // The probability of from..to, summed away from `from` in the direction `step` (+1 or -1);
    // the terms must not rise along the way (the peak is not inside, save `from` itself).
    double Tail(double from, double to, int step) const {
        double term = 1;
        double sum = 1;
        for (double x = from; x != to;) {
            term *= step > 0 ? RatioUp(x) : 1 / RatioUp(x - 1);
            x += step;
            sum += term;
            if (term < kNegligible * sum) {
                break;
            }
        }
        return static_cast<double>(
            std::exp(LogTerm(from) + std::log(static_cast<long double>(sum))));
    }
};

bool Countable(int64_t count) {
    return count >= 0 && count <= kMostTestedRuns;
}

}  // namespace

std::optional<double> ExcessFailureP(int64_t failed, int64_t runs, int64_t restFailed,
                                     int64_t restRuns) {
    if (!Countable(runs) || !Countable(restRuns) || failed < 0 || restFailed < 0 || failed > runs ||
        restFailed > restRuns) {
        return std::nullopt;
    }
    const int64_t all = runs + restRuns;
    const int64_t failures = failed + restFailed;
    const int64_t fewest = std::max<int64_t>(0, runs - (all - failures));
    const int64_t most = std::min(runs, failures);
    if (failed <= fewest) {
        return 1.0;
    }
    const Hypergeometric table{static_cast<double>(all), static_cast<double>(failures),
                               static_cast<double>(runs)};
    // (n + 1)(K + 1) / (N + 2), rounded down; as doubles, the products cannot overflow.
    const double peak = std::floor((table.drawn + 1) * (table.failures + 1) / (table.all + 2));
    double p;
    if (static_cast<double>(failed) >= peak) {
        p = table.Tail(static_cast<double>(failed), static_cast<double>(most), +1);
    } else {
        p = 1 - table.Tail(static_cast<double>(failed - 1), static_cast<double>(fewest), -1);
    }
    return std::clamp(p, 0.0, 1.0);
}

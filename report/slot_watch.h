// The bench's live watch for a bad cable or adapter: it tells a slot whose runs fail while the
// rest of the bench succeeds from bad boards, while the bench works. The front ends feed it
// each slot's ended runs and the operator's acknowledgements and show what it answers; it
// keeps no clock (times come with the events) and knows nothing of windows, terminals, the
// station or records files. It is not shared between threads: one thread feeds and asks it.
//
// The rule:
// - A slot's history is its counted runs (report/run_tally.h) since the session began or since
//   it was last acknowledged («Проверено»); until it is acknowledged, also the bench's records of
//   its port from before the session. A run that started before the acknowledgement (the cable
//   was being swapped under it) is not counted. A slot's recent runs are the last kRecentRuns of
//   its session's part.
// - A slot turns suspect when its latest run failed and
//   (a) it failed kFailuresInRow times in a row while the other slots mostly succeeded: of their
//       runs that ended since its failures in a row began, and at least of their last
//       kRecentRuns, at least kLeastOtherRuns in all, at most one in kOtherRunsPerFailure failed.
//       The others' runs during the failures are what tells a slot from the boards: when a
//       batch of bad boards or a wrong image reaches the bench, every slot fails at once and the
//       others' earlier successes must not make the first slot to fail three times suspect. At
//       that bound three failures in a row by chance on a slot like the others come at most
//       once in 125 runs, once in 8000 on a bench that fails one board in twenty: a false alarm
//       costs a look at a cable, a bad cable left alone costs a good board per run. Slots
//       already suspect are left out of the others: their failures are explained.
//   (b) or earlier, when its history has at least kSuspectRuns runs and its failures stand above
//       the rest of the bench's (the records of the bench's other ports and the other slots'
//       session runs) by the report's exact test at p < kSuspectP.
// - The bench fails alike when at least kLeastJudgedSlots slots have kLeastRunsToJudge recent
//   runs each, kLeastAlikeRuns of them together, and each of those slots failed more than half
//   of its recent runs. While it does, no slot is suspect (those that were are cleared) and none
//   is held. The bench says so once, and again only after its recent runs mostly succeeded
//   again (by the same bound as above).
// - Hold (optional): a suspect slot takes no boards until it is acknowledged; never more than
//   kMostHeldSlots at once: a suspect slot left free for that is held, in the order the slots
//   turned suspect, once a held one is acknowledged.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/run_tally.h"

constexpr int kFailuresInRow = 3;
constexpr int kRecentRuns = 10;
constexpr int kLeastOtherRuns = 5;
constexpr int kOtherRunsPerFailure = 5;  // mostly succeed: at most one failure in five
constexpr int kLeastRunsToJudge = 3;
constexpr int kLeastJudgedSlots = 2;
constexpr int kLeastAlikeRuns = 10;
constexpr int kMostHeldSlots = 2;
// The bench's latest runs kept for the others' runs of rule (a): more than any slot's failures
// in a row will look back at on a bench of 16 slots, some hours of runs.
constexpr size_t kBenchRunsKept = 1024;

using WatchTime = std::chrono::steady_clock::time_point;

// A slot's run that ended.
struct SlotRunEnded {
    int slot = 0;
    std::string port;     // the port's name, as the records name it
    std::string adapter;  // the adapter in words, for the evidence
    RunVerdict verdict = RunVerdict::NotCounted;
    RunStop stop;  // where a failure stopped
    // When the run started: one that started before its slot's acknowledgement is not counted.
    WatchTime started;
};

enum class SlotRule { FailuresInRow, ExactTest };

// Why a slot turned suspect, or the bench's figures when it fails alike.
struct SlotEvidence {
    SlotRule rule = SlotRule::FailuresInRow;
    // FailuresInRow: the failures in a row (runs == failed) against the other slots' runs
    // meanwhile. ExactTest: the slot's history against the rest of the bench. The bench failing
    // alike: the judged slots' recent runs, no rest.
    int64_t runs = 0;
    int64_t failed = 0;
    int64_t restRuns = 0;
    int64_t restFailed = 0;
    std::optional<double> pValue;  // ExactTest only
    StopTally stops;               // of the failures counted
    // UTF-8: «Проверьте кабель и адаптер: 3 неудачи подряд, все до первого ответа платы; на
    // других слотах 1 из 24».
    std::string words;
};

enum class SlotChangeKind {
    TurnedSuspect,
    // Acknowledged, or the bench fails alike (its change comes first in the same answer).
    Cleared,
    Held,      // takes no boards until acknowledged
    Released,  // takes boards again
    BenchFailsAlike,
};

struct SlotChange {
    SlotChangeKind kind = SlotChangeKind::TurnedSuspect;
    int slot = 0;  // 0 for BenchFailsAlike
    std::string port;
    std::string adapter;
    SlotEvidence evidence;  // TurnedSuspect and BenchFailsAlike
};

struct SlotWatchAnswer {
    std::vector<SlotChange> changes;
    // The run just fed failed on a suspect slot: «Плату стоит повторить на другом слоте».
    bool retryElsewhere = false;
};

extern const char kRetryElsewhereWords[];  // «Плату стоит повторить на другом слоте», UTF-8

class SlotWatch {
public:
    // portHistory: the bench's own records from before the session, by port name (PortRuns).
    explicit SlotWatch(std::map<std::string, RunTally> portHistory = {}, bool hold = false);

    SlotWatchAnswer RunEnded(const SlotRunEnded& run);
    // «Проверено»: the slot's history starts again from `when`.
    SlotWatchAnswer Acknowledged(int slot, WatchTime when);
    SlotWatchAnswer SetHold(bool hold);

    bool Suspect(int slot) const;
    bool Held(int slot) const;
    bool FailsAlike() const { return failsAlike_; }
    // The evidence's words while the slot is suspect; empty otherwise.
    std::string SuspectWords(int slot) const;

private:
    struct Slot {
        std::string port;
        std::string adapter;
        bool acknowledged = false;
        WatchTime acknowledgedAt;
        RunTally session;               // since the session began or the acknowledgement
        std::deque<bool> recentFailed;  // the last kRecentRuns counted runs, oldest first
        int64_t inRow = 0;              // failures in a row at the end of the history
        int64_t inRowSince = 0;         // the bench run the failures in a row began with
        StopTally inRowStops;
        bool suspect = false;
        bool held = false;
        int64_t suspectOrder = 0;  // which turned suspect first, for holding
        SlotEvidence evidence;
    };

    struct BenchRun {
        int64_t number;  // counted from the session's start
        int slot;
        bool failed;
    };

    void Judge(SlotWatchAnswer& answer);
    bool TurnsSuspect(int number, const Slot& slot, SlotEvidence& evidence) const;
    RunTally OthersMeanwhile(int number, const Slot& slot) const;
    void JudgeBench(SlotWatchAnswer& answer);
    void Clear(int number, Slot& slot, SlotWatchAnswer& answer);
    void HoldWhatMay(SlotWatchAnswer& answer);

    std::map<std::string, RunTally> portHistory_;
    std::map<int, Slot> slots_;
    std::deque<BenchRun> benchRuns_;  // the latest counted runs, oldest first
    int64_t benchRunsSoFar_ = 0;
    bool hold_ = false;
    bool failsAlike_ = false;
    bool alikeToldSinceRecovery_ = false;
    int64_t suspectsSoFar_ = 0;
};

// The rule of slot_watch.h, judged again after every event: the bench first (whether it fails
// alike), then each slot not yet suspect, then the holds.
#include "report/slot_watch.h"

#include <algorithm>

#include "report/exact_test.h"
#include "report/failure_words.h"
#include "report/suspects.h"

const char kRetryElsewhereWords[] = u8"Плату стоит повторить на другом слоте";

namespace {

constexpr char kCheckCable[] = u8"Проверьте кабель и адаптер: ";

// A slot's recent runs as a tally, each true entry being one failure; no stops are kept.
RunTally Recent(const std::deque<bool>& recentFailed) {
    RunTally recent;
    recent.runs = static_cast<int64_t>(recentFailed.size());
    recent.failed = std::count(recentFailed.begin(), recentFailed.end(), true);
    return recent;
}

bool MostlySucceed(const RunTally& runs) {
    // Requires at least kLeastOtherRuns runs and no more than one failure per kOtherRunsPerFailure
    // runs, checked by multiplying so no division is needed.
    return runs.runs >= kLeastOtherRuns && runs.failed * kOtherRunsPerFailure <= runs.runs;
}

std::string OfRuns(const RunTally& runs) {
    return std::to_string(runs.failed) + u8" из " + std::to_string(runs.runs);
}

// "все до первого ответа платы", or the most common stop when they differ.
std::string InRowStops(const StopTally& stops) {
    const CommonStop common = MostCommonStop(stops);
    // Only when every failure in the row stopped in one group does it say "all"; a row with no
    // failures falls to StopsInWords.
    if (common.count > 0 && common.count == stops.Total()) {
        return u8"все " + StopGroupWords(common.group);
    }
    return StopsInWords(stops);
}

}  // namespace

SlotWatch::SlotWatch(std::map<std::string, RunTally> portHistory, bool hold)
    : portHistory_(std::move(portHistory)), hold_(hold) {}

SlotWatchAnswer SlotWatch::RunEnded(const SlotRunEnded& run) {
    SlotWatchAnswer answer;
    // A slot is created on its first run, and its port and adapter are the last ones seen.
    Slot& slot = slots_[run.slot];
    slot.port = run.port;
    slot.adapter = run.adapter;
    // After an acknowledgement, runs that started before it do not count, so a run still under way
    // at that moment cannot count against the slot again.
    const bool counts = run.verdict != RunVerdict::NotCounted &&
                        !(slot.acknowledged && run.started < slot.acknowledgedAt);
    const bool failed = counts && run.verdict == RunVerdict::Failed;
    if (counts) {
        // Each counted run is numbered in bench order and kept up to kBenchRunsKept, so
        // OthersMeanwhile can find the runs since a row began.
        benchRuns_.push_back(BenchRun{benchRunsSoFar_, run.slot, failed});
        if (benchRuns_.size() > kBenchRunsKept) {
            benchRuns_.pop_front();
        }
        slot.session.Add(run.verdict, run.stop);
        slot.recentFailed.push_back(failed);
        if (slot.recentFailed.size() > static_cast<size_t>(kRecentRuns)) {
            slot.recentFailed.pop_front();
        }
        if (failed) {
            // inRowSince holds the bench number of the row's first failure and stays fixed while
            // the row grows.
            slot.inRowSince = slot.inRow == 0 ? benchRunsSoFar_ : slot.inRowSince;
            ++slot.inRow;
            slot.inRowStops.Add(run.stop);
        } else {
            // A success ends the row and drops its stops.
            slot.inRow = 0;
            slot.inRowStops = StopTally();
        }
        ++benchRunsSoFar_;
    }
    // The bench is judged after every event, even a run that does not count, so suspects and holds
    // stay current.
    Judge(answer);
    // This is read after Judge, so a failure that has just made its slot suspect already asks for
    // the board to be retried.
    answer.retryElsewhere = failed && slot.suspect;
    return answer;
}

SlotWatchAnswer SlotWatch::Acknowledged(int slot, WatchTime when) {
    SlotWatchAnswer answer;
    Slot& acknowledged = slots_[slot];
    acknowledged.acknowledged = true;
    acknowledged.acknowledgedAt = when;
    acknowledged.session = RunTally();
    acknowledged.recentFailed.clear();
    acknowledged.inRow = 0;
    acknowledged.inRowStops = StopTally();
    // Removing the port's earlier records lets the acknowledged slot start from nothing in the
    // exact test too.
    portHistory_.erase(acknowledged.port);
    // Its runs before are no measure of the others' either.
    benchRuns_.erase(std::remove_if(benchRuns_.begin(), benchRuns_.end(),
                                    [slot](const BenchRun& run) { return run.slot == slot; }),
                     benchRuns_.end());
    // The slot is cleared, with its changes reported, before Judge may find new suspects.
    Clear(slot, acknowledged, answer);
    Judge(answer);
    return answer;
}

SlotWatchAnswer SlotWatch::SetHold(bool hold) {
    SlotWatchAnswer answer;
    hold_ = hold;
    // Only holds change here; no slot is judged again.
    HoldWhatMay(answer);
    return answer;
}

bool SlotWatch::Suspect(int slot) const {
    const auto found = slots_.find(slot);
    return found != slots_.end() && found->second.suspect;
}

bool SlotWatch::Held(int slot) const {
    const auto found = slots_.find(slot);
    return found != slots_.end() && found->second.held;
}

std::string SlotWatch::SuspectWords(int slot) const {
    const auto found = slots_.find(slot);
    return found != slots_.end() && found->second.suspect ? found->second.evidence.words : "";
}

void SlotWatch::Judge(SlotWatchAnswer& answer) {
    JudgeBench(answer);
    // While the whole bench fails alike, no slot turns suspect.
    if (!failsAlike_) {
        for (auto& [number, slot] : slots_) {
            SlotEvidence evidence;
            // A suspect slot keeps its evidence until it is cleared.
            if (slot.suspect || !TurnsSuspect(number, slot, evidence)) {
                continue;
            }
            slot.suspect = true;
            // suspectOrder decides which suspects are held first when only so many slots may be
            // held.
            slot.suspectOrder = ++suspectsSoFar_;
            slot.evidence = evidence;
            answer.changes.push_back(SlotChange{SlotChangeKind::TurnedSuspect, number, slot.port,
                                                slot.adapter, evidence});
        }
    }
    HoldWhatMay(answer);
}

bool SlotWatch::TurnsSuspect(int number, const Slot& slot, SlotEvidence& evidence) const {
    // Only a slot whose last counted run failed can newly turn suspect.
    if (slot.inRow == 0) {
        return false;
    }
    // First rule: kFailuresInRow failures in a row while the other slots mostly succeed over the
    // same time.
    const RunTally others =
        slot.inRow >= kFailuresInRow ? OthersMeanwhile(number, slot) : RunTally();
    if (slot.inRow >= kFailuresInRow && MostlySucceed(others)) {
        evidence.rule = SlotRule::FailuresInRow;
        evidence.runs = evidence.failed = slot.inRow;
        evidence.restRuns = others.runs;
        evidence.restFailed = others.failed;
        evidence.stops = slot.inRowStops;
        evidence.words = kCheckCable + FailuresCount(slot.inRow) + u8" подряд, " +
                         InRowStops(slot.inRowStops) + u8"; на других слотах " + OfRuns(others);
        return true;
    }
    // Second rule: this slot's session, plus its port's earlier records, set against every other
    // slot's session and every other port's records.
    RunTally history = slot.session;
    RunTally rest;
    for (const auto& [otherNumber, other] : slots_) {
        if (otherNumber != number) {
            rest.Add(other.session);
        }
    }
    for (const auto& [port, records] : portHistory_) {
        (port == slot.port ? history : rest).Add(records);
    }
    if (history.runs < kSuspectRuns) {
        return false;
    }
    const std::optional<double> p =
        ExcessFailureP(history.failed, history.runs, rest.failed, rest.runs);
    // No p-value, or one at or above kSuspectP, leaves the slot as it is.
    if (!p || *p >= kSuspectP) {
        return false;
    }
    evidence.rule = SlotRule::ExactTest;
    evidence.runs = history.runs;
    evidence.failed = history.failed;
    evidence.restRuns = rest.runs;
    evidence.restFailed = rest.failed;
    evidence.pValue = p;
    evidence.stops = history.stops;
    evidence.words = kCheckCable + FailuresCount(history.failed) + u8" из " +
                     std::to_string(history.runs) + u8", на других портах стенда " + OfRuns(rest) +
                     "; " + StopsInWords(history.stops);
    return true;
}

RunTally SlotWatch::OthersMeanwhile(int number, const Slot& slot) const {
    RunTally others;
    for (auto run = benchRuns_.rbegin(); run != benchRuns_.rend(); ++run) {
        // Walks from the newest run and stops only once past the row's start with at least
        // kRecentRuns counted, so the tally covers the whole row and never fewer than kRecentRuns
        // runs when that many are kept; suspect slots are skipped.
        if (run->number < slot.inRowSince && others.runs >= kRecentRuns) {
            break;
        }
        if (run->slot != number && !Suspect(run->slot)) {
            ++others.runs;
            others.failed += run->failed ? 1 : 0;
        }
    }
    return others;
}

void SlotWatch::JudgeBench(SlotWatchAnswer& answer) {
    int judgedSlots = 0;
    bool eachFails = true;
    RunTally judged;
    RunTally recent;
    for (const auto& entry : slots_) {
        // recent sums every slot, but only slots with kLeastRunsToJudge recent runs are judged.
        const RunTally slotRecent = Recent(entry.second.recentFailed);
        recent.Add(slotRecent);
        if (slotRecent.runs < kLeastRunsToJudge) {
            continue;
        }
        ++judgedSlots;
        judged.Add(slotRecent);
        // Each judged slot must fail in more than half of its recent runs.
        eachFails = eachFails && slotRecent.failed > slotRecent.runs - slotRecent.failed;
    }
    const bool alike =
        judgedSlots >= kLeastJudgedSlots && judged.runs >= kLeastAlikeRuns && eachFails;
    // The notice is re-armed only once the bench, no longer failing alike, mostly succeeds, so
    // flapping near the limit does not repeat it.
    if (!alike && MostlySucceed(recent)) {
        alikeToldSinceRecovery_ = false;
    }
    if (alike && !failsAlike_) {
        if (!alikeToldSinceRecovery_) {
            alikeToldSinceRecovery_ = true;
            SlotChange notice;
            notice.kind = SlotChangeKind::BenchFailsAlike;
            notice.evidence.runs = judged.runs;
            notice.evidence.failed = judged.failed;
            notice.evidence.words = u8"На всех слотах неудачи одинаково часто, " + OfRuns(judged) +
                                    u8": выделяются образ или платы, а не слоты";
            answer.changes.push_back(notice);
        }
        // On turning alike, every suspect and every hold is cleared and reported.
        for (auto& [number, slot] : slots_) {
            Clear(number, slot, answer);
        }
    }
    // This is set on every judgment, so once the bench stops failing alike, slots are judged
    // again.
    failsAlike_ = alike;
}

// Each change is reported only if it happens, so clearing a plain slot adds nothing.
void SlotWatch::Clear(int number, Slot& slot, SlotWatchAnswer& answer) {
    if (slot.suspect) {
        slot.suspect = false;
        slot.evidence = SlotEvidence();
        answer.changes.push_back(
            SlotChange{SlotChangeKind::Cleared, number, slot.port, slot.adapter, SlotEvidence()});
    }
    if (slot.held) {
        slot.held = false;
        answer.changes.push_back(
            SlotChange{SlotChangeKind::Released, number, slot.port, slot.adapter, SlotEvidence()});
    }
}

void SlotWatch::HoldWhatMay(SlotWatchAnswer& answer) {
    int held = 0;
    std::vector<std::pair<int64_t, int>> waiting;  // suspect slots not held, by suspectOrder
    for (auto& [number, slot] : slots_) {
        if (slot.held && !hold_) {
            slot.held = false;
            answer.changes.push_back(SlotChange{SlotChangeKind::Released, number, slot.port,
                                                slot.adapter, SlotEvidence()});
        }
        held += slot.held ? 1 : 0;
        if (slot.suspect && !slot.held) {
            waiting.emplace_back(slot.suspectOrder, number);
        }
    }
    // With holding off or the bench failing alike, releases are all this does.
    if (!hold_ || failsAlike_) {
        return;
    }
    // The oldest suspects come first. held already counts the held slots, so never more than
    // kMostHeldSlots are held: with a limit of 2 and one already held, only the earliest waiting
    // slot is held.
    std::sort(waiting.begin(), waiting.end());
    for (const auto& [order, number] : waiting) {
        if (held >= kMostHeldSlots) {
            break;
        }
        Slot& slot = slots_[number];
        slot.held = true;
        ++held;
        answer.changes.push_back(
            SlotChange{SlotChangeKind::Held, number, slot.port, slot.adapter, SlotEvidence()});
    }
}

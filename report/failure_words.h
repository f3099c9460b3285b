// The words the report and the bench use for failures and where they stopped, in Russian,
// UTF-8: "21 неудача", "21 из 21 — до первого ответа платы".
#pragma once

#include <cstdint>
#include <string>

#include "report/run_tally.h"

// The noun's form after a count: 1 неудача, 2–4 неудачи, 5–20 неудач, 21 неудача, 111 неудач.
const char* FailuresNoun(int64_t count);
// "21 неудача".
std::string FailuresCount(int64_t count);

// Stops are told in groups: a run stopped before the board first answered what the tool sent
// (no prompt came, or only the first '5', which the board sends unasked and after which the
// tool sends 'A': on a station a run starts only once it came) is a broken line or a dead
// board; each later stop is the prompt the exchange waited for.
//   before the exchange             «до начала обмена»
//   0 or 1 prompts seen             «до первого ответа платы»
//   2 to 8 prompts seen (k)         «до k-го ответа платы («R»)», the prompt waited for
//   all 9 prompts seen              «после последнего ответа платы»
// A group is named by its earliest stop place (StopPlace).
int StopGroup(int place);
std::string StopGroupWords(int group);

// The group most failures stopped in (the earliest on a tie), with their count; count 0
// when nothing failed.
struct CommonStop {
    int group = 0;
    int64_t count = 0;
};
CommonStop MostCommonStop(const StopTally& stops);

// Where the failures stopped, in a few words: "21 из 21 — до первого ответа платы" for the
// most common group; empty when nothing failed.
std::string StopsInWords(const StopTally& stops);

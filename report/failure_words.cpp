/*
 * Chooses the Russian noun form for failure counts and turns tallied stop places into groups and
 * words. StopGroup merges places, MostCommonStop sums failures per group and picks the largest,
 * and StopsInWords names that group with the counts.
 */
#include "report/failure_words.h"

#include <cstdio>

const char* FailuresNoun(int64_t count) {
    // The form follows the last two digits: 11 to 14 take the form of 5, so 112 gives неудач while
    // 102 gives неудачи.
    const int64_t lastTwo = (count < 0 ? -count : count) % 100;
    const int64_t last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14) {
        return u8"неудач";
    }
    if (last == 1) {
        return u8"неудача";
    }
    return last >= 2 && last <= 4 ? u8"неудачи" : u8"неудач";
}

std::string FailuresCount(int64_t count) {
    return std::to_string(count) + " " + FailuresNoun(count);
}

int StopGroup(int place) {
    // Places in the exchange's order, the places of no prompt and of the first prompt made one.
    return place == StopPlace(RunStop{true, 1}) ? StopPlace(RunStop{true, 0}) : place;
}

std::string StopGroupWords(int group) {
    const RunStop stop = StopAtPlace(group);
    if (!stop.exchangeBegan) {
        return u8"до начала обмена";
    }
    if (stop.promptsSeen <= 1) {
        return u8"до первого ответа платы";
    }
    if (stop.promptsSeen >= kExchangePrompts) {
        return u8"после последнего ответа платы";
    }
    // The board's prompts counted from 0: the k-th is its answer to the tool's k-th sending.
    char words[64];
    // Only counts from 2 to kExchangePrompts - 1 reach here.
    std::snprintf(words, sizeof(words), u8"до %d-го ответа платы («%c»)", stop.promptsSeen,
                  PromptAfter(stop.promptsSeen));
    return words;
}

CommonStop MostCommonStop(const StopTally& stops) {
    int64_t byGroup[kStopPlaces] = {};
    for (int place = 0; place < kStopPlaces; ++place) {
        // Each place's failures go to its group's slot, indexed by the group's place number, so
        // the slots of merged places stay zero.
        byGroup[StopGroup(place)] = SaturatingAdd(byGroup[StopGroup(place)], stops.failed[place]);
    }
    CommonStop common;
    for (int group = 0; group < kStopPlaces; ++group) {
        // A strict > keeps the earliest group on a tie; when all are zero, the group stays 0 with
        // count 0.
        if (byGroup[group] > common.count) {
            common.group = group;
            common.count = byGroup[group];
        }
    }
    return common;
}

std::string StopsInWords(const StopTally& stops) {
    const CommonStop common = MostCommonStop(stops);
    if (common.count <= 0) {
        return "";
    }
    return std::to_string(common.count) + u8" из " + std::to_string(stops.Total()) + u8" — " +
           StopGroupWords(common.group);
}

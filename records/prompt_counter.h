// How far a run's boot exchange came, read from its log: how many of the board's nine prompts
// ('5', '5', 'R', 'X', 'o', 't', 't', 'Z', 'O') came. The recorder counts them as the run
// logs; a reader of older records, which do not say, counts them from the record's log.
#pragma once

#include <cstdint>
#include <string_view>

#include "observe/run_observer.h"

constexpr int kExchangePrompts = 9;

// The log shows the exchange's lines as they come and, at the run's end, the whole exchange
// once more: the lines seen so far are a beginning of the exchange followed by the whole of
// it. The prompts counted are those of the whole exchange, the last part.
class PromptCounter {
public:
    // One line of the log, without its line end; lines that are not the exchange's are passed
    // over.
    void Line(std::string_view line);
    // 0 to kExchangePrompts.
    int Seen() const;

private:
    // Positions in the exchange's lines; room for both copies of a whole exchange and more.
    static constexpr int kMostLines = 64;
    uint8_t lines_[kMostLines] = {};
    int count_ = 0;
};

// The stage a run's exchange was in after `prompts` prompts: what records without a stage of
// their own are given. A run given up in the middle of a segment is taken to have sent it.
RunStage StageAfterPrompts(int prompts);

// The prompt the exchange waits for after `prompts` prompts; 0 after the last.
char PromptAfter(int prompts);

// A run's progress in one line of text and its summary at the end, fitted to a width: the
// richest form that fits is taken, and the bar takes the columns that are left. Texts are
// UTF-8 in which every character takes one column.
#pragma once

#include <cstdint>
#include <string>

#include "console/text_fit.h"
#include "observe/run_observer.h"

struct StatusView {
    RunStage stage = RunStage::FirstLoader;
    int64_t bytes = 0;        // what the line has carried
    int64_t total = 0;        // 0 when not known
    double rate = 0;          // bytes a second; 0 when not known yet
    double secondsLeft = -1;  // negative when not known
};

struct SummaryView {
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    int64_t bytes = 0;
    int64_t total = 0;
    double seconds = 0;
    double averageRate = 0;  // 0 when nothing was sent
};

// Both give at most `columns` columns.
std::string FormatStatusLine(const StatusView& view, int columns);
std::string FormatSummaryLine(const SummaryView& view, int columns);

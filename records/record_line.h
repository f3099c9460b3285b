// One line of a records file read as the run it records, with the fields a summary or a
// spreadsheet needs; or named as damaged (torn by a crash, not JSON, not a record, a format
// this program does not know, a duration no run has). Records older than the fields stage
// and prompts_seen have them counted from their log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "observe/run_observer.h"
#include "records/prompt_counter.h"

enum class RecordedOutcome { Repaired, Failed, NotStarted, NotFinished };

// As records name it: "repaired", "failed", "not started", "not finished".
const char* RecordedOutcomeName(RecordedOutcome outcome);
// The outcome an ended run's record gives it (OutcomeName).
RecordedOutcome RecordedOutcomeOf(const RunEnd& end);

struct RunFacts {
    std::string toolVersion;
    // UTC, as recorded: 2026-12-16T06:50:20.920Z; end may be empty.
    std::string start;
    std::string end;
    // Negative when not recorded; a line whose duration is negative, not a number or longer
    // than a day is damage, so that no figure is made of it.
    double durationSeconds = -1;
    std::string host;
    // The station's slot; 0 for a single run.
    int64_t slot = 0;
    // In the one form a COM name is kept in (CanonicalComName), other names as recorded.
    std::string portName;
    // The port's adapter in the fewest words that tell adapters apart: USB ids, serial
    // number and socket (0403:6001 A12345 @1-1.3), with the interface on an adapter of
    // several ports (0403:6011 FT4ABCDE @1-1.5:if2), else what the port is.
    std::string adapter;
    std::string imagePath;
    std::string imageSha256;
    // The bytes of the image's three segments, as recorded; negative when not recorded.
    int64_t imageSegmentBytes = -1;
    RecordedOutcome outcome = RecordedOutcome::Failed;
    std::string failure;
    bool adapterGone = false;
    // The run ended on a station's slot whose cable or adapter was in doubt (slot_suspect).
    bool slotSuspect = false;
    int64_t bytesSent = 0;
    // Where the exchange stopped; no stage for a run that ended before it.
    bool hasStage = false;
    RunStage stage = RunStage::FirstLoader;
    int promptsSeen = 0;
};

class RecordLineReader {
public:
    // False with the damage in words when the line is not a record of format 1.
    bool Read(std::string_view line, RunFacts& run, std::string& damage);

private:
    // Buffers kept from line to line, so that reading a line allocates nothing.
    std::string scratch_;
    std::string kind_;
    std::string vendorId_;
    std::string productId_;
    std::string serialNumber_;
    std::string location_;
    std::string description_;
    std::string outcome_;
    std::string stage_;
    PromptCounter prompts_;
};

// One boot exchange with the host, played from the board's side: from the noise and the
// first prompt to the host closing the port, with the injected fault if there is one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/boardsim/board_exit.h"
#include "tools/boardsim/board_options.h"
#include "tools/boardsim/board_report.h"
#include "tools/boardsim/boot_script.h"
#include "tools/boardsim/host_line.h"

class BoardSession {
public:
    BoardSession(HostLine& line, const BoardOptions& options, BoardReport& report)
        : line_(line), options_(options), report_(report) {}

    // Starts once the host holds the port open.
    BoardExit Run();

    int PromptsSent() const { return prompts_sent_; }
    // The size the host announced for segment 1 to 3, if it got that far.
    const std::optional<uint32_t>& AnnouncedSize(int segment) const { return sizes_[segment - 1]; }

private:
    // Empty while the exchange goes on; the exit status once it has ended.
    using StepEnd = std::optional<BoardExit>;

    BoardExit RunSteps();
    StepEnd SendNoise();
    StepEnd RunStep(int number);
    StepEnd ReceiveField(const AnswerField& field, const Deadline& deadline);
    StepEnd ReceiveBytes(const char* expected, const Deadline& deadline);
    StepEnd ReceiveAddress(uint32_t expected, const Deadline& deadline);
    StepEnd ReceiveSize(int segment, const Deadline& deadline);
    StepEnd ReceiveSegment(int segment, const Deadline& deadline);
    StepEnd ReceiveNumber(const std::string& what, const Deadline& deadline, uint32_t& value);
    StepEnd SendBytes(const uint8_t* bytes, size_t count);
    // The host sent bytes before the prompt that would allow it to.
    StepEnd RefuseEarlyBytes(int number);
    BoardExit RunFault(int number);
    BoardExit AwaitHostClose(BoardExit on_close, const char* after);
    // The wait for `what` ended without it: a time-out, a hang-up or a failure.
    StepEnd Incomplete(PtyStatus status, const std::string& what, size_t got, size_t wanted);
    StepEnd Broken(const std::string& what);
    // Adds what the host sent to the current step's report line.
    void Note(const std::string& text);
    void SaveIfAsked(int segment);

    HostLine& line_;
    const BoardOptions& options_;
    BoardReport& report_;
    std::string step_text_;  // the current step's report line, as far as it has got
    int fields_noted_ = 0;
    int prompts_sent_ = 0;
    bool save_failed_ = false;
    std::array<std::optional<uint32_t>, kSegmentCount> sizes_;
    std::array<std::vector<uint8_t>, kSegmentCount> segments_;
};

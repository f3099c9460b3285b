#include "station/station_run.h"

#include <cstring>
#include <memory>

#include "flash/boot_exchange.h"
#include "flash/repair_run.h"
#include "observe/image_facts.h"
#include "observe/reporting_window.h"
#include "serial/port_identity.h"

namespace {

// The slot's line follows the run.
class SlotLineObserver : public RunObserver {
public:
    explicit SlotLineObserver(StationSlot& slot) : slot_(slot) {}

    void ProgressChanged(const RunProgress& progress) override { slot_.RunProgressed(progress); }
    void RunEnded(const RunEnd& end) override { end_ = end; }

    const RunEnd& End() const { return end_; }

private:
    StationSlot& slot_;
    RunEnd end_;
};

// The first line of a failure text: what the slot's line has room for.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A give-up counts when it ended the run: the worker then fails with the give-up's own text.
// One that reaches the slot as the run ends, repaired or failed for a reason of its own,
// leaves the outcome the run reached, in the record, on the slot and in the totals alike.
bool EndedByGiveUp(const StationSlot& slot, RunOutcome outcome, const char* errorText) {
    return slot.RunAbandoned() && outcome == RunOutcome::Failed &&
           std::strcmp(errorText, kAbandonedText) == 0;
}

SlotOutcome OutcomeOf(const RunEnd& end, double seconds) {
    SlotOutcome outcome;
    outcome.seconds = seconds;
    if (end.abandoned) {
        outcome.kind = SlotOutcome::Kind::NotFinished;
        outcome.reason = u8"прервано оператором";
    } else if (end.outcome == RunOutcome::Succeeded) {
        outcome.kind = SlotOutcome::Kind::Repaired;
    } else if (end.deviceWentAway) {
        outcome.kind = SlotOutcome::Kind::Failed;
        outcome.reason = u8"адаптер отключён";
    } else {
        outcome.kind = end.outcome == RunOutcome::EndedBeforeWorker ? SlotOutcome::Kind::NotStarted
                                                                    : SlotOutcome::Kind::Failed;
        outcome.reason = FirstLine(end.failureText);
    }
    return outcome;
}

}  // namespace

SlotOutcome StationRuns::Run(StationSlot& slot, PortHandle port, const std::string& portName) {
    RunStart start;
    start.wallTime = std::chrono::system_clock::now();
    start.time = std::chrono::steady_clock::now();
    start.program = setup_.program;
    start.toolVersion = setup_.toolVersion;
    start.hostName = setup_.hostName;
    start.portName = portName;
    start.portIdentity = DescribePort(portName);
    start.image = ReadImageFacts(setup_.imagePath);

    ReportingWindow window(portName.c_str(), [this, &slot](const std::string& prompt) {
        slot.AskOperator(prompt, setup_.answerAtOnce);
    });
    const std::unique_ptr<RunObserver> observer = front_.ObserveRun(slot.Number());
    if (observer) {
        window.AddObserver(*observer);
    }
    SlotLineObserver line(slot);
    window.AddObserver(line);

    const auto state = std::make_unique<FlashState>();
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    RunOptions options;
    options.exeFolder = setup_.exeFolder.c_str();
    options.imagePath = setup_.imagePath.c_str();
    options.openPort = port;
    options.outcome = &outcome;
    window.Start(start);
    slot.RunStarting(*state, start.image);
    RepairLoader(*state, window, options);
    slot.RunEnded();
    window.End(outcome, state->ErrorText, EndedByGiveUp(slot, outcome, state->ErrorText));

    return OutcomeOf(line.End(),
                     std::chrono::duration<double>(line.End().time - start.time).count());
}

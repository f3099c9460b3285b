/*
 * Runs the bench from the command line. PlanStation turns the command line into a StationRequest
 * for MakeStationPlan. RunStation builds the console, a CommandLineFront wrapped in a WatchedFront
 * with the bench history, the StationRuns and the Station, then polls them every tick until the
 * station ends. Each tick applies stop requests, hands operator keys to the station or the
 * watcher, advances the station and redraws the screen. CommandLineFront gives each slot's run a
 * RecordWriter and, with --json, a slot-tagged JSON event stream, and keeps the latest record
 * error under a mutex, since runs may end concurrently.
 */
#include "cli/station_main.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/json_events.h"
#include "console/console_output.h"
#include "console/console_text.h"
#include "console/operator_keys.h"
#include "console/station_console.h"
#include "console/station_keys.h"
#include "console/stop_requests.h"
#include "flash/repair_image.h"
#include "observe/observer_list.h"
#include "records/host_name.h"
#include "records/json_text.h"
#include "records/record_writer.h"
#include "repairveld_version.h"
#include "serial/port_identity.h"
#include "station/station_plan.h"
#include "station/station_run.h"
#include "watch/bench_history.h"
#include "watch/watched_front.h"

namespace {

// The pause between ticks of the main loop, which sets how often keys, stop requests and the
// screen are handled.
constexpr auto kTick = std::chrono::milliseconds(100);

// The station's screen on the console, and each board's run recorded (with its slot) when
// records are asked for and told as JSON events tagged with the slot when they are.
class CommandLineFront : public StationFront {
public:
    CommandLineFront(StationConsole& console, const CommandLine& line, ConsoleOutput& events)
        : console_(console),
          recordFile_(line.record != nullptr ? line.record : ""),
          events_(line.json ? &events : nullptr) {}

    // The station whose slots the screen shows, once it exists.
    void Watch(const Station& station) { station_ = &station; }

    // station_ is dereferenced here, so Watch must be called before the station reports its first
    // change. RunStation calls front.Watch before station.Start.
    void SlotChanged(int slot, SlotEvent event) override {
        console_.Changed(*station_, slot, event);
    }
    // Each run gets its own observer, owned by the caller through the returned pointer.
    std::unique_ptr<RunObserver> ObserveRun(int slot) override {
        return std::make_unique<Run>(*this, slot);
    }

    // Why a record could not be written; empty while every record was.
    std::string RecordError() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return recordError_;
    }

private:
    class Run : public ObserverList {
    public:
        Run(CommandLineFront& front, int slot) : front_(front), writer_(front.recordFile_, slot) {
            Add(writer_);  // first: the end event carries the record
            if (front.events_ != nullptr) {
                // Shares the writer's recorder and tags each event with the slot. It exists only
                // when JSON events were asked for.
                events_ =
                    std::make_unique<JsonEventStream>(*front.events_, writer_.Recorder(), slot);
                Add(*events_);
            }
        }
        // The observers are told of the end first, so the writer has handled it before its error
        // is read. A later failing run replaces an error kept from an earlier one.
        void RunEnded(const RunEnd& end) override {
            ObserverList::RunEnded(end);
            if (!writer_.Error().empty()) {
                std::lock_guard<std::mutex> hold(front_.mutex_);
                front_.recordError_ = writer_.Error();
            }
        }

    private:
        CommandLineFront& front_;
        RecordWriter writer_;
        std::unique_ptr<JsonEventStream> events_;
    };

    StationConsole& console_;
    const Station* station_ = nullptr;
    const std::string recordFile_;
    ConsoleOutput* const events_;
    // Mutable so that the const RecordError can lock it.
    mutable std::mutex mutex_;
    std::string recordError_;
};

}  // namespace

// A missing match becomes an empty string. The plan and any error message come from
// MakeStationPlan.
bool PlanStation(const CommandLine& line, StationPlan& plan, std::string& error) {
    StationRequest request;
    request.ports.assign(line.ports.begin(), line.ports.end());
    request.allAdapters = line.allAdapters;
    request.match = line.match != nullptr ? line.match : "";
    request.boards = line.boards;
    return MakeStationPlan(request, plan, error);
}

int RunStation(const CommandLine& line, const StationPlan& plan, const std::string& folder) {
    // JSON events take standard output; the screen then goes to standard error.
    std::FILE* const screen = line.json ? stderr : stdout;
    const bool terminal = IsTerminal(screen);
    ConsoleOutput events{ConsoleOutput::Streams()};
    // Terminal controls are queried only when the screen is a terminal; otherwise default
    // TerminalControls are used.
    StationConsole console(screen, terminal, terminal ? QueryTerminal(screen) : TerminalControls());

    CommandLineFront front(console, line, events);
    std::string historyError;
    const std::string recordsFile = line.record != nullptr ? line.record : "";
    // The history is read from the records file for this host. A read error only sets
    // historyError, which is reported below while the run goes on. Watch changes become JSON
    // events only with --json and only when SlotWatchEvent gives a non-null event.
    WatchedFront watched(front, ReadBenchHistory(recordsFile, HostName(), historyError), line.hold,
                         [&line, &events](const SlotChange& change) {
                             const nlohmann::ordered_json event = SlotWatchEvent(change);
                             if (line.json && !event.is_null()) {
                                 events.WriteOut(JsonText(event));
                             }
                         });
    if (!historyError.empty()) {
        std::fprintf(stderr, "repairveld: %s\n", historyError.c_str());
    }

    StationRunSetup setup;
    setup.exeFolder = folder;
    // Without --image, the image is taken from the program's folder under kImageFileName. folder
    // is joined to it directly, so it must end with its separator.
    setup.imagePath = line.image != nullptr ? std::string(line.image) : folder + kImageFileName;
    setup.answerAtOnce = line.yes;
    setup.program = kProgramName;
    setup.toolVersion = REPAIRVELD_VERSION_TEXT;
    setup.hostName = HostName();
    StationRuns runs(setup, watched);

    // Installed before the loop, which reads StopRequestCount at every tick.
    CatchStopRequests();
    OperatorKeys keys;
    StationKeys stationKeys;
    Station station(
        plan,
        [&runs](StationSlot& slot, PortHandle port, const std::string& name) {
            return runs.Run(slot, port, name);
        },
        [&watched](int slot, SlotEvent event) { watched.SlotChanged(slot, event); });
    // Both fronts get the station before Start, because slot changes can arrive as soon as it
    // starts.
    front.Watch(station);
    watched.Watch(station);
    station.Start();
    while (!station.Ended()) {
        const int stops = StopRequestCount();
        // The first stop request stops arming new boards; a second one also abandons the runs in
        // progress.
        if (stops >= 1) {
            station.StopArming();
        }
        if (stops >= 2) {
            station.AbandonRuns();  // again at every tick: a run that was just starting too
        }
        // The keys pressed since the last tick, turned into station keys. A Checked key
        // acknowledges its slot in the watcher; any other goes to the station.
        for (const StationKey& key : stationKeys.Take(keys.Take())) {
            if (key.kind == StationKey::Kind::Checked) {
                watched.Acknowledge(key.slot);
            } else {
                station.PressKey(key.key);
            }
        }
        // The station ticks first, so the notice and the drawing show the state after this tick.
        station.Tick();
        console.SetBenchNotice(watched.BenchNotice());
        console.Draw(station);
        std::this_thread::sleep_for(kTick);
    }
    console.Finish(station);

    // Read once the station has ended.
    const std::string recordError = front.RecordError();
    if (!recordError.empty()) {
        std::fprintf(stderr, "repairveld: %s\n", recordError.c_str());
    }
    // The exit status is 0 only when the station's totals count no failed run and no record error
    // was kept.
    return station.Totals().failed == 0 && recordError.empty() ? 0 : 1;
}

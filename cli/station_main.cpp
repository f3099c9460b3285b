#include "cli/station_main.h"

#include <chrono>
#include <thread>

#include "cli/console_output.h"
#include "cli/console_text.h"
#include "cli/host_name.h"
#include "cli/identity_text.h"
#include "cli/operator_keys.h"
#include "cli/station_console.h"
#include "cli/station_run.h"
#include "cli/stop_requests.h"
#include "flash/repair_image.h"
#include "repairveld_version.h"
#include "serial/port_identity.h"

namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

// An adapter's identity that stands for several ports present cannot name one slot; one that
// stands for none may be plugged in later.
bool CheckPlace(const std::string& text, const PortSelector& place,
                const std::vector<PortIdentity>& present, std::string& error) {
    if (place.kind == PortSelector::Kind::Name) {
        return true;
    }
    const std::vector<PortIdentity> matches = MatchingPorts(place, present);
    if (matches.size() > 1) {
        error = std::to_string(matches.size()) + " serial ports match " + text +
                "; name one by its serial number, location or name:\n" + PortListText(matches);
        return false;
    }
    return true;
}

}  // namespace

bool PlanStation(const CommandLine& line, StationPlan& plan, std::string& error) {
    const std::vector<PortIdentity> present = ListPresentPorts();
    for (const char* text : line.ports) {
        PortSelector place;
        if (!ParsePortSelector(text, place, error) || !CheckPlace(text, place, present, error)) {
            return false;
        }
        for (const PortSelector& other : plan.places) {
            if (other.kind == place.kind && other.name == place.name &&
                other.location == place.location && other.vendorId == place.vendorId &&
                other.productId == place.productId && other.serialNumber == place.serialNumber) {
                error = std::string("the port ") + text + " is given twice";
                return false;
            }
        }
        plan.places.push_back(place);
    }
    plan.allAdapters = line.allAdapters;
    if (line.match != nullptr) {
        PortSelector match;
        if (!ParsePortSelector(line.match, match, error)) {
            return false;
        }
        if (match.kind != PortSelector::Kind::Usb) {
            error = std::string("--match takes usb:VID:PID, not '") + line.match + "'";
            return false;
        }
        plan.match = match;
    }
    plan.boards = line.boards;
    return true;
}

int RunStation(const CommandLine& line, const StationPlan& plan, const std::string& folder) {
    // JSON events take standard output; the screen then goes to standard error.
    std::FILE* const screen = line.json ? stderr : stdout;
    const bool terminal = IsTerminal(screen);
    ConsoleOutput events{ConsoleOutput::Streams()};
    StationConsole console(screen, terminal, terminal ? QueryTerminal(screen) : TerminalControls());

    StationRunSetup setup;
    setup.exeFolder = folder;
    setup.imagePath = line.image != nullptr ? std::string(line.image) : folder + kImageFileName;
    setup.answerAtOnce = line.yes;
    setup.events = line.json ? &events : nullptr;
    setup.recordFile = line.record != nullptr ? line.record : "";
    setup.toolVersion = REPAIRVELD_VERSION_TEXT;
    setup.hostName = HostName();
    StationRuns runs(setup);

    CatchStopRequests();
    OperatorKeys keys;
    Station station(
        plan,
        [&runs](StationSlot& slot, PortHandle port, const std::string& name) {
            return runs.Run(slot, port, name);
        },
        [&console, &station](int slot, SlotEvent event) { console.Changed(station, slot, event); });
    station.Start();
    while (!station.Ended()) {
        const int stops = StopRequestCount();
        if (stops >= 1) {
            station.StopArming();
        }
        if (stops >= 2) {
            station.AbandonRuns();  // again at every tick: a run that was just starting too
        }
        for (const char key : keys.Take()) {
            station.PressKey(key);
        }
        station.Tick();
        console.Draw(station);
        std::this_thread::sleep_for(kTick);
    }
    console.Finish(station);

    const std::string recordError = runs.RecordError();
    if (!recordError.empty()) {
        std::fprintf(stderr, "repairveld: %s\n", recordError.c_str());
    }
    return station.Totals().failed == 0 && recordError.empty() ? 0 : 1;
}

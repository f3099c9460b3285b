// The station's slots and their shared bookkeeping: the ports present, the runs taken, the
// totals. Each slot runs on its own thread; only the bookkeeping here is shared, under one
// lock that no slot holds across a run or a port operation.
#include "station/station.h"

#include "serial/port_names.h"
#include "serial/port_presence.h"

namespace {

constexpr auto kScanInterval = std::chrono::milliseconds(500);

bool IsCandidateAdapter(const PortIdentity& port, const std::optional<PortSelector>& match) {
    return port.kind == PortIdentity::Kind::Usb && !port.location.empty() &&
           (!match || PortMatches(*match, port));
}

}  // namespace

Station::Station(StationPlan plan, BoardRun run, StationChange changed)
    : plan_(std::move(plan)), run_(std::move(run)), changed_(std::move(changed)) {}

Station::~Station() {
    StopArming();
    std::vector<StationSlot*> slots;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& slot : slots_) {
            slots.push_back(slot.get());
        }
    }
    for (StationSlot* slot : slots) {
        slot->Join();
    }
}

void Station::Start() {
    RefreshPresentPorts();
    for (const PortSelector& place : plan_.places) {
        AddSlot(place);
    }
    if (plan_.allAdapters) {
        AddNewAdapters();
    }
}

// Only a bench that looks ports up by their adapters needs the list of ports present, a full
// description of every port: a port named by its name is looked at by its name alone.
void Station::Tick() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (std::chrono::steady_clock::now() - lastScan_ < kScanInterval) {
            return;
        }
    }
    if (!Arming() || !NeedsPresentPorts()) {
        return;
    }
    RefreshPresentPorts();
    if (plan_.allAdapters) {
        AddNewAdapters();
    }
}

void Station::PortsChanged() {
    std::lock_guard<std::mutex> hold(mutex_);
    lastScan_ = std::chrono::steady_clock::time_point();
}

void Station::RefreshPresentPorts() {
    std::vector<PortIdentity> present = ListPresentPorts();
    std::lock_guard<std::mutex> hold(mutex_);
    present_ = std::move(present);
    lastScan_ = std::chrono::steady_clock::now();
}

bool Station::NeedsPresentPorts() const {
    if (plan_.allAdapters) {
        return true;
    }
    for (const PortSelector& place : plan_.places) {
        if (place.kind != PortSelector::Kind::Name) {
            return true;
        }
    }
    return false;
}

// A new adapter's port gets a slot of its own, kept by its socket and, on an adapter of
// several ports, by its interface: a port that comes back to the same socket comes back to
// its slot. The notice of adapters left out holds while one is.
void Station::AddNewAdapters() {
    std::vector<PortSelector> added;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        notice_.clear();
        for (const PortIdentity& port : present_) {
            if (!IsCandidateAdapter(port, plan_.match)) {
                continue;
            }
            PortSelector place;
            place.kind = PortSelector::Kind::Location;
            place.location = port.location;
            place.interfaceNumber = port.interfaceNumber;
            bool known = false;
            for (const auto& slot : slots_) {
                known = known || SameSelector(slot->Place(), place);
            }
            for (const PortSelector& other : added) {
                known = known || SameSelector(other, place);
            }
            if (known) {
                continue;
            }
            if (static_cast<int>(slots_.size() + added.size()) >= kMaxSlots) {
                notice_ = "more adapters than slots: " + port.name + " is left out";
                continue;
            }
            added.push_back(place);
        }
    }
    for (const PortSelector& place : added) {
        AddSlot(place);
    }
}

void Station::AddSlot(const PortSelector& place) {
    SlotHooks hooks;
    hooks.resolve = [this](const PortSelector& selector, std::string& name,
                           PortIdentity& identity) {
        return ResolvePlace(selector, name, identity);
    };
    hooks.present = [this](const PortSelector& selector, const std::string& name,
                           const PortIdentity& identity) {
        return PlacePresent(selector, name, identity);
    };
    hooks.run = [this](StationSlot& slot, PortHandle port, const std::string& name) {
        return RunAndCount(slot, port, name);
    };
    hooks.holder = [this](int number, const std::string& name) {
        return SlotHolding(number, name);
    };
    hooks.arming = [this] { return Arming(); };
    hooks.takeRun = [this] { return TakeRun(); };
    hooks.changed = changed_;
    StationSlot* slot = nullptr;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        const int number = static_cast<int>(slots_.size()) + 1;
        slots_.push_back(std::make_unique<StationSlot>(number, place, hooks, plan_.times));
        slot = slots_.back().get();
    }
    changed_(slot->Number(), SlotEvent::Added);
    slot->Start();
}

// A port named by its name is there when its device is; one named by its adapter is looked
// up among the ports present, and among several identical ones the one in the same socket
// (and on the same interface) as before is taken.
bool Station::ResolvePlace(const PortSelector& place, std::string& name, PortIdentity& identity) {
    if (place.kind == PortSelector::Kind::Name) {
        if (!PortDevicePresent(place.name.c_str())) {
            return false;
        }
        name = place.name;
        identity = DescribePort(place.name);
        return true;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<PortIdentity> matches = MatchingPorts(place, present_);
    if (matches.size() > 1 && !identity.location.empty()) {
        std::vector<PortIdentity> same;
        for (const PortIdentity& port : matches) {
            if (port.location == identity.location &&
                port.interfaceNumber == identity.interfaceNumber) {
                same.push_back(port);
            }
        }
        matches = same;
    }
    if (matches.size() != 1) {
        return false;
    }
    name = matches.front().name;
    identity = matches.front();
    return true;
}

// By name: whether its device is there, asked of the system without describing it; by the
// adapter: whether the same port is still where the adapter is, among the ports present.
bool Station::PlacePresent(const PortSelector& place, const std::string& name,
                           PortIdentity identity) {
    if (place.kind == PortSelector::Kind::Name) {
        return PortDevicePresent(place.name.c_str());
    }
    std::string found = name;
    return ResolvePlace(place, found, identity) && found == name;
}

// The slot other than `asking` that has the port open: the same device, in a phase in which
// the slot holds its port.
int Station::SlotHolding(int asking, const std::string& name) {
    const std::string device = PortDevice(name);
    if (device.empty()) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(mutex_);
    for (const std::unique_ptr<StationSlot>& slot : slots_) {
        const SlotStatus status = slot->Status();
        const bool holds = status.phase == SlotPhase::Settling ||
                           status.phase == SlotPhase::Waiting ||
                           status.phase == SlotPhase::Running || status.phase == SlotPhase::Asking;
        if (status.number != asking && holds && PortDevice(status.portName) == device) {
            return status.number;
        }
    }
    return 0;
}

bool Station::TakeRun() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopping_ || (plan_.boards > 0 && runsTaken_ >= plan_.boards)) {
        return false;
    }
    ++runsTaken_;
    return true;
}

SlotOutcome Station::RunAndCount(StationSlot& slot, PortHandle port, const std::string& name) {
    const SlotOutcome outcome = run_(slot, port, name);
    std::lock_guard<std::mutex> hold(mutex_);
    if (outcome.kind == SlotOutcome::Kind::Repaired) {
        ++totals_.repaired;
    } else {
        ++totals_.failed;
        totals_.notFinished += outcome.kind == SlotOutcome::Kind::NotFinished ? 1 : 0;
    }
    return outcome;
}

bool Station::PressKey(char key) {
    std::vector<StationSlot*> slots;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        for (auto& slot : slots_) {
            slots.push_back(slot.get());
        }
    }
    if (key == '\n') {
        StationSlot* asking = nullptr;
        int count = 0;
        for (StationSlot* slot : slots) {
            if (slot->Asking()) {
                asking = slot;
                ++count;
            }
        }
        return count == 1 && asking->AnswerKeyPrompt();
    }
    const int number = SlotOfKey(key);
    return number >= 1 && number <= static_cast<int>(slots.size()) &&
           slots[static_cast<size_t>(number - 1)]->AnswerKeyPrompt();
}

void Station::StopArming() {
    std::lock_guard<std::mutex> hold(mutex_);
    stopping_ = true;
}

void Station::AbandonRuns() {
    StopArming();
    std::lock_guard<std::mutex> hold(mutex_);
    for (auto& slot : slots_) {
        slot->AbandonRun();
    }
}

bool Station::Arming() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return !stopping_ && (plan_.boards == 0 || runsTaken_ < plan_.boards);
}

bool Station::Ended() const {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!stopping_ && (plan_.boards == 0 || runsTaken_ < plan_.boards)) {
        return false;
    }
    for (const auto& slot : slots_) {
        if (!slot->Ended()) {
            return false;
        }
    }
    return true;
}

StationSlot* Station::SlotNumbered(int number) const {
    std::lock_guard<std::mutex> hold(mutex_);
    return number >= 1 && number <= static_cast<int>(slots_.size())
               ? slots_[static_cast<size_t>(number - 1)].get()
               : nullptr;
}

void Station::HoldSlot(int number, bool held) {
    if (StationSlot* slot = SlotNumbered(number)) {
        slot->Hold(held);
    }
}

void Station::SetCaution(int number, SlotCaution caution) {
    if (StationSlot* slot = SlotNumbered(number)) {
        slot->SetCaution(std::move(caution));
    }
}

std::vector<SlotStatus> Station::Statuses() const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<SlotStatus> statuses;
    for (const auto& slot : slots_) {
        statuses.push_back(slot->Status());
    }
    return statuses;
}

StationTotals Station::Totals() const {
    std::lock_guard<std::mutex> hold(mutex_);
    StationTotals totals = totals_;
    totals.hours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count() / 3600;
    for (const auto& slot : slots_) {
        totals.slotsEnded += slot->Ended() ? 1 : 0;
    }
    return totals;
}

std::string Station::Notice() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return notice_;
}

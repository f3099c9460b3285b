#include "station/station_plan.h"

#include "serial/port_identity.h"
#include "serial/port_identity_text.h"
#include "serial/port_names.h"

namespace {

// An adapter's identity that stands for several ports present cannot name one slot; one that
// stands for none may be plugged in later.
bool CheckPlace(const std::string& text, const PortSelector& place,
                const std::vector<PortIdentity>& present, std::string& error) {
    if (place.kind == PortSelector::Kind::Name) {
        return true;
    }
    const std::vector<PortIdentity> matches = MatchingPorts(place, present);
    if (matches.size() > 1) {
        error = std::to_string(matches.size()) + " serial ports match " + text + "; " +
                NarrowingAdvice(text, matches) + ":\n" + PortListText(matches);
        return false;
    }
    return true;
}

// A place as the plan compares it with the others: its selector, and the device it leads to
// (PortDevice): a name's, or that of the one port present an identity stands for. A name and
// an identity of one adapter, or a link and its target, lead to one device.
struct PlannedPlace {
    std::string text;
    PortSelector selector;
    std::string device;
};

std::string PlaceDevice(const PortSelector& place, const std::vector<PortIdentity>& present) {
    if (place.kind == PortSelector::Kind::Name) {
        return PortDevice(place.name);
    }
    const std::vector<PortIdentity> matches = MatchingPorts(place, present);
    return matches.size() == 1 ? PortDevice(matches.front().name) : std::string();
}

// Two places stand for one port when they say the same, in any spelling of a name, or when
// both lead to one device present.
bool SamePlace(const PlannedPlace& a, const PlannedPlace& b) {
    return SameSelector(a.selector, b.selector) || (!a.device.empty() && a.device == b.device);
}

}  // namespace

bool MakeStationPlan(const StationRequest& request, StationPlan& plan, std::string& error) {
    if (request.ports.size() > static_cast<size_t>(kMaxSlots)) {
        error = "at most " + std::to_string(kMaxSlots) + " ports make a station";
        return false;
    }
    const std::vector<PortIdentity> present = ListPresentPorts();
    std::vector<PlannedPlace> places;
    for (const std::string& text : request.ports) {
        PlannedPlace place{text, PortSelector(), std::string()};
        if (!ParsePortSelector(text, place.selector, error) ||
            !CheckPlace(text, place.selector, present, error)) {
            return false;
        }
        place.device = PlaceDevice(place.selector, present);
        for (const PlannedPlace& other : places) {
            if (SamePlace(other, place)) {
                error = "the port " + text + " is given twice" +
                        (other.text == text ? std::string() : ", also as " + other.text);
                return false;
            }
        }
        places.push_back(place);
        plan.places.push_back(place.selector);
    }
    plan.allAdapters = request.allAdapters;
    if (!request.match.empty()) {
        PortSelector match;
        if (!ParsePortSelector(request.match, match, error)) {
            return false;
        }
        if (match.kind != PortSelector::Kind::Usb) {
            error = "--match takes usb:VID:PID[:SERIAL][:ifN], not '" + request.match + "'";
            return false;
        }
        plan.match = match;
    }
    plan.boards = request.boards;
    return true;
}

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

// A place as the plan compares it with the others: its selector, and the device a name leads
// to (Linux: links and other spellings of one device path lead to one device).
struct PlannedPlace {
    std::string text;
    PortSelector selector;
    std::string device;
};

// Two places stand for one port when they say the same, in any spelling of a name, when two
// names lead to one device, or when both stand for the same one port present.
bool SamePlace(const PlannedPlace& a, const PlannedPlace& b,
               const std::vector<PortIdentity>& present) {
    if (SameSelector(a.selector, b.selector) || (!a.device.empty() && a.device == b.device)) {
        return true;
    }
    const std::vector<PortIdentity> first = MatchingPorts(a.selector, present);
    const std::vector<PortIdentity> second = MatchingPorts(b.selector, present);
    return first.size() == 1 && second.size() == 1 &&
           SamePortName(first.front().name, second.front().name);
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
        if (place.selector.kind == PortSelector::Kind::Name) {
            place.device = DescribePort(place.selector.name).devicePath;
        }
        for (const PlannedPlace& other : places) {
            if (SamePlace(other, place, present)) {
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
            error = "--match takes usb:VID:PID, not '" + request.match + "'";
            return false;
        }
        plan.match = match;
    }
    plan.boards = request.boards;
    return true;
}

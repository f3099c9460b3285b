#include "station/station_plan.h"

#include "serial/port_identity.h"
#include "serial/port_identity_text.h"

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
        error = std::to_string(matches.size()) + " serial ports match " + text +
                "; name one by its serial number, location or name:\n" + PortListText(matches);
        return false;
    }
    return true;
}

}  // namespace

bool MakeStationPlan(const StationRequest& request, StationPlan& plan, std::string& error) {
    if (request.ports.size() > static_cast<size_t>(kMaxSlots)) {
        error = "at most " + std::to_string(kMaxSlots) + " ports make a station";
        return false;
    }
    const std::vector<PortIdentity> present = ListPresentPorts();
    for (const std::string& text : request.ports) {
        PortSelector place;
        if (!ParsePortSelector(text, place, error) || !CheckPlace(text, place, present, error)) {
            return false;
        }
        for (const PortSelector& other : plan.places) {
            if (other.kind == place.kind && other.name == place.name &&
                other.location == place.location && other.vendorId == place.vendorId &&
                other.productId == place.productId && other.serialNumber == place.serialNumber) {
                error = "the port " + text + " is given twice";
                return false;
            }
        }
        plan.places.push_back(place);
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

// Parsing and matching of port selectors.
#include "serial/port_selector.h"

#include <cctype>

namespace {

constexpr char kUsbPrefix[] = "usb:";
constexpr char kLocationPrefix[] = "location:";

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// One to four hex digits.
bool ParseHexId(const std::string& text, uint16_t& id) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    unsigned value = 0;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(c) - 'a' + 10);
    }
    id = static_cast<uint16_t>(value);
    return true;
}

// ids is what follows "usb:": VID:PID, or VID:PID:SERIAL.
bool ParseUsb(const std::string& ids, PortSelector& selector, std::string& error) {
    const size_t first = ids.find(':');
    const size_t second = first == std::string::npos ? first : ids.find(':', first + 1);
    const size_t productLength = second == std::string::npos ? second : second - first - 1;
    if (first == std::string::npos || !ParseHexId(ids.substr(0, first), selector.vendorId) ||
        !ParseHexId(ids.substr(first + 1, productLength), selector.productId)) {
        error = "'usb:" + ids +
                "' is not usb:VID:PID[:SERIAL] with VID and PID in hex, e.g. usb:0403:6001";
        return false;
    }
    if (second != std::string::npos) {
        selector.serialNumber = ids.substr(second + 1);
        if (selector.serialNumber.empty()) {
            error = "'usb:" + ids + "' ends with an empty serial number";
            return false;
        }
    }
    selector.kind = PortSelector::Kind::Usb;
    return true;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool ParsePortSelector(const std::string& text, PortSelector& selector, std::string& error) {
    selector = PortSelector();
    if (StartsWith(text, kUsbPrefix)) {
        return ParseUsb(text.substr(sizeof(kUsbPrefix) - 1), selector, error);
    }
    if (StartsWith(text, kLocationPrefix)) {
        selector.location = text.substr(sizeof(kLocationPrefix) - 1);
        if (selector.location.empty()) {
            error = "'location:' needs a location, e.g. location:1-1.3 (see --list)";
            return false;
        }
        selector.kind = PortSelector::Kind::Location;
        return true;
    }
    selector.name = text;
    return true;
}

bool PortMatches(const PortSelector& selector, const PortIdentity& port) {
    switch (selector.kind) {
        case PortSelector::Kind::Name:
            return !selector.name.empty() &&
                   (port.name == selector.name || port.byId == selector.name ||
                    port.byPath == selector.name);
        case PortSelector::Kind::Usb:
            return port.kind == PortIdentity::Kind::Usb && port.vendorId == selector.vendorId &&
                   port.productId == selector.productId &&
                   (selector.serialNumber.empty() ||
                    EqualIgnoringCase(port.serialNumber, selector.serialNumber));
        case PortSelector::Kind::Location:
            return !port.location.empty() && port.location == selector.location;
    }
    return false;
}

std::vector<PortIdentity> MatchingPorts(const PortSelector& selector,
                                        const std::vector<PortIdentity>& ports) {
    std::vector<PortIdentity> matches;
    for (const PortIdentity& port : ports) {
        if (PortMatches(selector, port)) {
            matches.push_back(port);
        }
    }
    return matches;
}

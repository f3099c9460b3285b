/*
 * Turns a port identity into the selector text kept in the settings, and compares kept texts with
 * ports and with each other through the serial library's selector parser and matcher.
 */
#include "bench/kept_port.h"

#include "serial/port_selector.h"

std::string KeptPort(const PortIdentity& port) {
    PortSelector kept;
    if (port.kind == PortIdentity::Kind::Usb && !port.serialNumber.empty()) {
        kept.kind = PortSelector::Kind::Usb;
        kept.vendorId = port.vendorId;
        kept.productId = port.productId;
        kept.serialNumber = port.serialNumber;
        kept.interfaceNumber = port.interfaceNumber;
    } else if (port.kind == PortIdentity::Kind::Usb && !port.location.empty()) {
        kept.kind = PortSelector::Kind::Location;
        kept.location = port.location;
        kept.interfaceNumber = port.interfaceNumber;
    } else {
        kept.name = port.name;
    }
    return PortSelectorText(kept);
}

bool KeptPortMatches(const std::string& kept, const PortIdentity& port) {
    PortSelector selector;
    std::string error;
    // Text that does not parse matches no port; the parse error is dropped.
    return ParsePortSelector(kept, selector, error) && PortMatches(selector, port);
}

bool SameKeptPort(const std::string& a, const std::string& b) {
    PortSelector first;
    PortSelector second;
    std::string error;
    return ParsePortSelector(a, first, error) && ParsePortSelector(b, second, error) &&
           SameSelector(first, second);
}

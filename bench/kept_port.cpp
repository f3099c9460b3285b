#include "bench/kept_port.h"

#include <cstdio>

#include "serial/port_selector.h"

std::string KeptPort(const PortIdentity& port) {
    if (port.kind == PortIdentity::Kind::Usb && !port.serialNumber.empty()) {
        char ids[16];
        std::snprintf(ids, sizeof(ids), "%04x:%04x", port.vendorId, port.productId);
        return "usb:" + std::string(ids) + ":" + port.serialNumber;
    }
    if (port.kind == PortIdentity::Kind::Usb && !port.location.empty()) {
        return "location:" + port.location;
    }
    return port.name;
}

bool KeptPortMatches(const std::string& kept, const PortIdentity& port) {
    PortSelector selector;
    std::string error;
    return ParsePortSelector(kept, selector, error) && PortMatches(selector, port);
}

// A port as the operator names it: by its name, by its USB adapter's ids (and serial
// number), or by the physical socket the adapter sits in. The texts are
// "usb:VID:PID[:SERIAL]" (ids in hex) and "location:PATH"; any other text is a name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/port_identity.h"

struct PortSelector {
    enum class Kind { Name, Usb, Location };
    Kind kind = Kind::Name;
    std::string name;  // Name: as given, opened as it is
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serialNumber;  // Usb: empty matches every adapter with the ids
    std::string location;      // Location: the identity's location, e.g. 1-1.3
};

// False with a reason when the text starts like an identity but does not form one.
bool ParsePortSelector(const std::string& text, PortSelector& selector, std::string& error);

// A name matches the port's name or one of its stable names; USB ids match USB adapters
// with those ids (and that serial number, compared without regard to letter case); a
// location matches the port's location.
bool PortMatches(const PortSelector& selector, const PortIdentity& port);

std::vector<PortIdentity> MatchingPorts(const PortSelector& selector,
                                        const std::vector<PortIdentity>& ports);

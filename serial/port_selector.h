// A port as the operator names it: by its name, by its USB adapter's ids (and serial
// number), or by the physical socket the adapter sits in; either identity may end with the
// USB interface, which tells the ports of one adapter apart. The texts are
// "usb:VID:PID[:SERIAL][:ifN]" (ids in hex) and "location:PATH[:ifN]"; any other text is a
// name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "serial/port_identity.h"

struct PortSelector {
    enum class Kind { Name, Usb, Location };
    Kind kind = Kind::Name;
    std::string name;  // Name: in its canonical form (CanonicalPortName)
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serialNumber;  // Usb: empty matches every adapter with the ids
    std::string location;      // Location: the identity's location, e.g. 1-1.3
    int interfaceNumber = -1;  // Usb, Location: the port's USB interface; -1 matches any
};

// False with a reason when the text starts like an identity but does not form one, or is a
// COM name with a leading zero (IsMisnumberedComName).
bool ParsePortSelector(const std::string& text, PortSelector& selector, std::string& error);

// A name matches the port's name (SamePortName) or one of its stable names; USB ids match
// USB adapters with those ids (and that serial number, compared without regard to letter
// case); a location matches the port's location; an interface, where given, the port's.
bool PortMatches(const PortSelector& selector, const PortIdentity& port);

// The selector as the operator writes it: the text ParsePortSelector reads back.
std::string PortSelectorText(const PortSelector& selector);

// Whether two selectors name the same port by what they say, whatever the ports present.
bool SameSelector(const PortSelector& a, const PortSelector& b);

// How the operator narrows an identity (text) that the ports given all match down to one:
// "name one by its serial number, location or name", or, when they are the ports of one
// adapter, "name one by its interface, e.g. TEXT:if1, or by its name".
std::string NarrowingAdvice(const std::string& text, const std::vector<PortIdentity>& matches);

std::vector<PortIdentity> MatchingPorts(const PortSelector& selector,
                                        const std::vector<PortIdentity>& ports);

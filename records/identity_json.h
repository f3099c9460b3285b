// A port's identity as a JSON object, for --list --json and for repair records, keys in a
// fixed order (ordered_json converts to nlohmann::json where that is wanted). Keys whose
// value the system does not know are left out; vendor_id and product_id (four lower-case
// hex digits) are present for USB adapters only, interface (a number) for a port of an
// adapter of several interfaces only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "serial/port_identity.h"

nlohmann::ordered_json PortIdentityJson(const PortIdentity& port);

// The port's adapter in the fewest words that tell adapters apart, as records read back label
// it (RunFacts::adapter): USB ids, serial number and socket (0403:6001 A12345 @1-1.3), with
// the interface on an adapter of several ports (0403:6011 FT4ABCDE @1-1.5:if2), else what the
// port is. From the identity's recorded members ("kind", "vendor_id"...; -1: no interface).
std::string AdapterLabel(const std::string& kind, const std::string& vendorId,
                         const std::string& productId, const std::string& serialNumber,
                         const std::string& location, int64_t interfaceNumber,
                         const std::string& description);
// The same of a port's identity as its record holds it.
std::string AdapterLabel(const PortIdentity& port);

nlohmann::ordered_json PortListJson(const std::vector<PortIdentity>& ports);

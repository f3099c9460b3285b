// A port's identity as a JSON object, for --list --json and for repair records, keys in a
// fixed order (ordered_json converts to nlohmann::json where that is wanted). Keys whose
// value the system does not know are left out; vendor_id and product_id (four lower-case
// hex digits) are present for USB adapters only, interface (a number) for a port of an
// adapter of several interfaces only.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "serial/port_identity.h"

nlohmann::ordered_json PortIdentityJson(const PortIdentity& port);

nlohmann::ordered_json PortListJson(const std::vector<PortIdentity>& ports);

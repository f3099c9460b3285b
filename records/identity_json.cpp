/*
 * Turns a PortIdentity into an ordered JSON object, maps that over a vector of ports, and builds a
 * short label telling adapters apart. PortIdentityJson always writes name and kind, then each
 * string member only when non-empty, the USB ids only for USB ports, and the interface only when
 * it is not negative. AdapterLabel's PortIdentity form formats the ids with the same hex helper
 * and forwards to the string form, so a live port and a record read back give the same text.
 */
#include "records/identity_json.h"

#include <cstdio>

namespace {

void SetIfKnown(nlohmann::ordered_json& object, const char* key, const std::string& value) {
    if (!value.empty()) {
        object[key] = value;
    }
}

// %04x pads to four lower-case digits and a uint16_t never needs more, so five bytes hold them
// with the terminator: 0x403 becomes 0403.
std::string HexId(uint16_t id) {
    char text[5];
    std::snprintf(text, sizeof(text), "%04x", id);
    return text;
}

}  // namespace

nlohmann::ordered_json PortIdentityJson(const PortIdentity& port) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["name"] = port.name;
    object["kind"] = PortKindName(port.kind);
    SetIfKnown(object, "description", port.description);
    SetIfKnown(object, "driver", port.driver);
    if (port.kind == PortIdentity::Kind::Usb) {
        object["vendor_id"] = HexId(port.vendorId);
        object["product_id"] = HexId(port.productId);
    }
    SetIfKnown(object, "manufacturer", port.manufacturer);
    SetIfKnown(object, "product", port.product);
    SetIfKnown(object, "serial_number", port.serialNumber);
    SetIfKnown(object, "location", port.location);
    if (port.interfaceNumber >= 0) {
        object["interface"] = port.interfaceNumber;
    }
    SetIfKnown(object, "device", port.devicePath);
    SetIfKnown(object, "by_id", port.byId);
    SetIfKnown(object, "by_path", port.byPath);
    SetIfKnown(object, "friendly_name", port.friendlyName);
    SetIfKnown(object, "hardware_id", port.hardwareId);
    SetIfKnown(object, "location_path", port.locationPath);
    return object;
}

nlohmann::ordered_json PortListJson(const std::vector<PortIdentity>& ports) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PortIdentity& port : ports) {
        list.push_back(PortIdentityJson(port));
    }
    return list;
}

std::string AdapterLabel(const std::string& kind, const std::string& vendorId,
                         const std::string& productId, const std::string& serialNumber,
                         const std::string& location, int64_t interfaceNumber,
                         const std::string& description) {
    if (kind != "usb") {
        return description.empty() ? kind : description;
    }
    std::string label = vendorId + ":" + productId;
    if (!serialNumber.empty()) {
        label += " " + serialNumber;
    }
    if (!location.empty()) {
        label += " @" + location;
    }
    if (interfaceNumber >= 0) {
        // Without a location the interface is set off by a space, else it joins the socket: ids
        // 0403:6011 with location 1-1.5 and interface 2 give 0403:6011 @1-1.5:if2, and without the
        // location 0403:6011 :if2.
        label += (location.empty() ? " :if" : ":if") + std::to_string(interfaceNumber);
    }
    return label;
}

std::string AdapterLabel(const PortIdentity& port) {
    const bool usb = port.kind == PortIdentity::Kind::Usb;
    return AdapterLabel(PortKindName(port.kind), usb ? HexId(port.vendorId) : "",
                        usb ? HexId(port.productId) : "", port.serialNumber, port.location,
                        port.interfaceNumber, port.description);
}

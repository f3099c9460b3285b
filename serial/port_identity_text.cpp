// The summary is English, for scripts and the command line; the interface's words are the
// operator's, UTF-8 like the other texts the station's front ends show.
#include "serial/port_identity_text.h"

#include <algorithm>
#include <cstdio>

namespace {

// Empty parts are dropped, and ", " goes only between two kept parts, so adding "a", "" and "b"
// gives "a, b" with no stray separators.
void Add(std::string& summary, const std::string& part) {
    if (part.empty()) {
        return;
    }
    if (!summary.empty()) {
        summary += ", ";
    }
    summary += part;
}

// The label is added only with a value, so a port with no driver gets no bare "driver" part.
void AddLabelled(std::string& summary, const char* label, const std::string& value) {
    if (!value.empty()) {
        Add(summary, std::string(label) + " " + value);
    }
}

std::string UsbHeadline(const PortIdentity& port) {
    char ids[16];
    // Each id is four zero-padded lower-case hex digits, so vendor 0x403 prints as "0403".
    std::snprintf(ids, sizeof(ids), "%04x:%04x", port.vendorId, port.productId);
    std::string headline = std::string("USB ") + ids;
    for (const std::string* text : {&port.manufacturer, &port.product}) {
        if (!text->empty()) {
            headline += " " + *text;
        }
    }
    return headline;
}

}  // namespace

std::string IdentitySummary(const PortIdentity& port) {
    std::string summary;
    switch (port.kind) {
        case PortIdentity::Kind::Usb:
            Add(summary, UsbHeadline(port));
            // A USB port always gets a serial part, with "no serial number" standing in when the
            // adapter reports none.
            Add(summary, port.serialNumber.empty() ? std::string("no serial number")
                                                   : "serial " + port.serialNumber);
            AddLabelled(summary, "location", port.location);
            // A negative number means no interface is known; interface 0 is still shown.
            if (port.interfaceNumber >= 0) {
                AddLabelled(summary, "interface", std::to_string(port.interfaceNumber));
            }
            break;
        case PortIdentity::Kind::PseudoTerminal:
        case PortIdentity::Kind::Other:
            Add(summary, port.description);
            // The line already begins with the name, so the device path is added only when it
            // differs from it.
            if (port.devicePath != port.name) {
                Add(summary, port.devicePath);
            }
            break;
        case PortIdentity::Kind::Unknown:
            Add(summary, port.description.empty() ? "nothing known" : port.description);
            break;
        case PortIdentity::Kind::Uart:
        case PortIdentity::Kind::Absent:
            Add(summary, port.description);
            break;
    }
    // These parts follow the kind's own parts for every kind, each dropped when empty.
    Add(summary, port.friendlyName);
    AddLabelled(summary, "driver", port.driver);
    Add(summary, port.byId);
    Add(summary, port.byPath);
    return summary;
}

std::string InterfaceWords(const PortIdentity& port) {
    return port.interfaceNumber >= 0 ? u8"интерфейс " + std::to_string(port.interfaceNumber)
                                     : std::string();
}

std::string PortLabel(const std::string& name) {
    // Either separator counts, and the last one wins; a name ending in a separator yields an empty
    // label.
    const size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::string PortListText(const std::vector<PortIdentity>& ports) {
    // Every summary starts two spaces past the longest name: with "COM3" and "COM12", width is 5,
    // so COM3 gets 3 spaces and COM12 gets 2.
    size_t width = 0;
    for (const PortIdentity& port : ports) {
        width = std::max(width, port.name.size());
    }
    std::string text;
    for (const PortIdentity& port : ports) {
        text += port.name + std::string(width - port.name.size() + 2, ' ') + IdentitySummary(port) +
                "\n";
    }
    return text;
}

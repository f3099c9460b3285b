// The port lists over the scan's names; the description of each port is the platform's.
#include "serial/port_identity.h"

#include "serial/port_names.h"
#include "serial/port_presence.h"
#include "serial/port_scan.h"

namespace {

// Collects the names the scan lists; its log lines are not wanted here.
class NameCollector : public PortListView {
public:
    void AppendLog(const char*) override {}
    // Names are kept in the order the scan reports them.
    void AddPortEntry(const char* name) override { names.emplace_back(name); }

    std::vector<std::string> names;
};

void AddIfPresent(const std::string& name, std::vector<PortIdentity>& ports) {
    // Every name is described; only those of kind Absent are dropped, so a name the system does
    // not know still appears as Unknown.
    PortIdentity identity = DescribePort(name);
    if (identity.kind != PortIdentity::Kind::Absent) {
        ports.push_back(std::move(identity));
    }
}

}  // namespace

std::vector<PortIdentity> ListPortIdentities() {
    NameCollector scan;
    // The scan fills the collector through AddPortEntry before its names are read below.
    ScanComPorts(scan);
    std::vector<PortIdentity> ports;
    for (const std::string& name : scan.names) {
        AddIfPresent(name, ports);
    }
    return ports;
}

std::vector<PortIdentity> ListPresentPorts() {
    std::vector<PortIdentity> ports;
    char name[100];
    for (int number = 0; number < kPortNumberCount; ++number) {
        for (int family = 0; family < PortNameFamilyCount(); ++family) {
            // The order is by number, then by family. A name is described only when it fits the
            // 100-byte buffer and its device is present.
            if (FormatPortName(number, family, name, sizeof(name)) && PortDevicePresent(name)) {
                AddIfPresent(name, ports);
            }
        }
    }
    return ports;
}

const char* PortKindName(PortIdentity::Kind kind) {
    switch (kind) {
        case PortIdentity::Kind::Usb:
            return "usb";
        case PortIdentity::Kind::Uart:
            return "uart";
        case PortIdentity::Kind::PseudoTerminal:
            return "pseudo-terminal";
        case PortIdentity::Kind::Other:
            return "other";
        case PortIdentity::Kind::Absent:
            return "absent";
        case PortIdentity::Kind::Unknown:
            // Unknown leaves the switch to share the fallback with any value outside the
            // enumeration.
            break;
    }
    return "unknown";
}

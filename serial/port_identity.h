// What the system knows of the device behind a serial port: for USB adapters the vendor and
// product ids, the texts the adapter reports and the physical socket it sits in, so that
// identical adapters can be told apart. One implementation per platform (sysfs on Linux,
// SetupAPI on Windows); the texts are UTF-8 on both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PortIdentity {
    // Absent: the name exists but no hardware stands behind it (a ttyS slot whose UART the
    // kernel did not find); such a port is never listed.
    enum class Kind { Usb, Uart, PseudoTerminal, Other, Absent, Unknown };

    std::string name;  // the port's name in its canonical form: /dev/ttyUSB0, COM3
    Kind kind = Kind::Unknown;
    // What the port is, in words: "USB serial adapter", "16550A UART", "pseudo-terminal".
    std::string description;
    std::string driver;  // the kernel or Windows driver, where known

    // USB adapters only.
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string manufacturer;
    std::string product;
    std::string serialNumber;  // empty when the adapter has none
    std::string location;      // the USB path, e.g. 1-1.3: stable for a socket of a hub
    // The USB interface the port belongs to, on an adapter of several interfaces (an
    // FT2232/FT4232 with a port each, a CDC ACM device): every port of such an adapter has
    // the adapter's location, and its interface tells them apart. -1 on an adapter of one
    // interface, and where not known.
    int interfaceNumber = -1;

    // Linux: the device node the name leads to, links followed (/dev/ttyUSB0, /dev/pts/3),
    // and its stable names under /dev/serial/by-id and /dev/serial/by-path, where present.
    std::string devicePath;
    std::string byId;
    std::string byPath;

    // Windows: as SetupAPI reports them.
    std::string friendlyName;
    std::string hardwareId;
    std::string locationPath;
};

// Describes the device behind a port name. A name the system does not know gives an
// identity of kind Unknown with only the name set.
PortIdentity DescribePort(const std::string& name);

// The ports the port scan lists (present, and held by no other program), described, in the
// scan's order. Every port is opened and closed again once; nothing is configured or written.
std::vector<PortIdentity> ListPortIdentities();

// Every port present under the scan's names, whether or not a program holds it, described
// without opening any: cheap and harmless enough to be asked every second, and the set in
// which a port named by its identity is looked up.
std::vector<PortIdentity> ListPresentPorts();

// The kind as one lower-case word for scripts: "usb", "uart", "pseudo-terminal", "other",
// "absent", "unknown".
const char* PortKindName(PortIdentity::Kind kind);

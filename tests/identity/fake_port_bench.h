// A bench of serial ports for the identity tests, without hardware: each port is a
// pseudo-terminal linked into a device folder under the scan's name (ttyUSB0, ttyS1), and a
// fake sysfs tree describes it as the kernel would describe a USB adapter, a CDC ACM device
// or a UART, keyed by the pseudo-terminal's device number. The bench points
// REPAIRVELD_DEVICE_DIR and REPAIRVELD_SYSFS_ROOT at its folders while it lives.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/serial/pty_pair.h"

struct FakePort {
    enum class Bus { UsbSerial, UsbAcm, Uart, PseudoTerminal };
    const char* name;  // under the device folder: ttyUSB0, ttyACM0, ttyS0
    Bus bus;
    // USB: the device's folder name (its location), ids and texts; null texts are absent.
    const char* location;
    const char* vendorId;
    const char* productId;
    const char* manufacturer;
    const char* product;
    const char* serialNumber;
    const char* driver;  // also the UART's controller driver
    int uartType;        // Uart: the kernel's type number, 0 when no UART is present
    const char* byId;    // link names under serial/by-id and serial/by-path, or null
    const char* byPath;
    // USB: the interface the port sits on, and how many the adapter has; the ports of an
    // adapter with several share its location.
    int interfaceNumber;
    int interfaces;
};

// The bench the tests share: an FTDI-like adapter with a serial number, two identical
// CH340-like adapters without one in different sockets, a CDC ACM device, a 16550A UART, a
// UART slot without hardware, a bare pseudo-terminal, and a four-port FT4232-like adapter
// (ttyUSB3 to ttyUSB6 in one socket, one interface each).
extern const std::vector<FakePort> kStandardBench;

class FakePortBench {
public:
    // Builds the bench under folder, which must not exist yet; empty: a new temporary one.
    // A port named in `devices` is that device node (a simulated board's pseudo-terminal)
    // instead of a pseudo-terminal of the bench's own.
    explicit FakePortBench(const std::vector<FakePort>& ports, const std::string& folder = "",
                           const std::map<std::string, std::string>& devices = {});
    ~FakePortBench();
    FakePortBench(const FakePortBench&) = delete;
    FakePortBench& operator=(const FakePortBench&) = delete;

    bool ok() const { return ok_; }
    const std::string& devices() const { return devices_; }
    const std::string& sysfs() const { return sysfs_; }
    // The name the scan lists the port by: the device folder and the port's name.
    std::string PathOf(const std::string& name) const { return devices_ + "/" + name; }
    PtyPair& Pty(const std::string& name);

    // An adapter plugged in while the bench stands: its device, links and sysfs entries.
    bool Plug(const FakePort& port);
    // Pulled out: its device and entries go, and whoever has it open finds it gone.
    void Unplug(const std::string& name);

private:
    void Add(const FakePort& port);

    std::string root_;
    std::string devices_;
    std::string sysfs_;
    bool ok_ = true;
    std::map<std::string, std::string> devices_given_;
    std::vector<std::string> names_;
    std::vector<std::unique_ptr<PtyPair>> ptys_;
};

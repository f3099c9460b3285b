/*
 * Builds a bench of serial ports on disk: a device folder of symlinks to pseudo-terminals, and a
 * sysfs tree that describes each port the way the kernel lays out its bus. The constructor makes
 * the root with its dev and sys folders, adds every port through Add, then sets the two
 * environment variables; the destructor unsets them and removes the root. Add links the device
 * node and its by-id and by-path names, then builds a bus-specific chain of device folders ending
 * in a tty folder, reachable from dev/char by device number and from class/tty by name. names_ and
 * ptys_ grow and shrink together, index for index, only for ports not given a device.
 */
#include "tests/identity/fake_port_bench.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Ports ttyUSB3 to ttyUSB6 share location 1-1.5 and an interface count of 4, with interface
// numbers 0 to 3, so they fill one adapter folder with the interfaces 1-1.5:1.0 to 1-1.5:1.3.
const std::vector<FakePort> kStandardBench = {
    {"ttyUSB0", FakePort::Bus::UsbSerial, "1-1.1", "0403", "6001", "FTDI", "FT232R USB UART",
     "A12345", "ftdi_sio", 0, "usb-FTDI_FT232R_USB_UART_A12345-if00-port0",
     "pci-0000:00:14.0-usb-0:1.1:1.0-port0", 0, 1},
    {"ttyUSB1", FakePort::Bus::UsbSerial, "1-1.2", "1a86", "7523", nullptr, "USB Serial", nullptr,
     "ch341", 0, "usb-1a86_USB_Serial-if00-port0", "pci-0000:00:14.0-usb-0:1.2:1.0-port0", 0, 1},
    {"ttyUSB2", FakePort::Bus::UsbSerial, "1-1.3", "1a86", "7523", nullptr, "USB Serial", nullptr,
     "ch341", 0, nullptr, "pci-0000:00:14.0-usb-0:1.3:1.0-port0", 0, 1},
    {"ttyACM0", FakePort::Bus::UsbAcm, "1-1.4", "2e8a", "000a", "Example Works", "Bench Probe",
     "E6614C311B", "cdc_acm", 0, "usb-Example_Works_Bench_Probe_E6614C311B-if00",
     "pci-0000:00:14.0-usb-0:1.4:1.0", 0, 2},
    {"ttyS0", FakePort::Bus::Uart, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "serial",
     4, nullptr, nullptr, 0, 0},
    {"ttyS1", FakePort::Bus::Uart, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "serial",
     0, nullptr, nullptr, 0, 0},
    {"ttyS5", FakePort::Bus::PseudoTerminal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, 0, nullptr, nullptr, 0, 0},
    {"ttyUSB3", FakePort::Bus::UsbSerial, "1-1.5", "0403", "6011", "FTDI", "Quad RS232-HS",
     "FT4ABCDE", "ftdi_sio", 0, "usb-FTDI_Quad_RS232-HS_FT4ABCDE-if00-port0",
     "pci-0000:00:14.0-usb-0:1.5:1.0-port0", 0, 4},
    {"ttyUSB4", FakePort::Bus::UsbSerial, "1-1.5", "0403", "6011", "FTDI", "Quad RS232-HS",
     "FT4ABCDE", "ftdi_sio", 0, "usb-FTDI_Quad_RS232-HS_FT4ABCDE-if01-port0",
     "pci-0000:00:14.0-usb-0:1.5:1.1-port0", 1, 4},
    {"ttyUSB5", FakePort::Bus::UsbSerial, "1-1.5", "0403", "6011", "FTDI", "Quad RS232-HS",
     "FT4ABCDE", "ftdi_sio", 0, "usb-FTDI_Quad_RS232-HS_FT4ABCDE-if02-port0",
     "pci-0000:00:14.0-usb-0:1.5:1.2-port0", 2, 4},
    {"ttyUSB6", FakePort::Bus::UsbSerial, "1-1.5", "0403", "6011", "FTDI", "Quad RS232-HS",
     "FT4ABCDE", "ftdi_sio", 0, "usb-FTDI_Quad_RS232-HS_FT4ABCDE-if03-port0",
     "pci-0000:00:14.0-usb-0:1.5:1.3-port0", 3, 4},
};

namespace {

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The temporary stream writes the text with a trailing newline, as sysfs attribute files end.
    std::ofstream(path) << text << "\n";
}

// A relative link, as sysfs has them, to a folder; folders that several ports share (a hub)
// get theirs once.
void Link(const fs::path& link, const fs::path& target) {
    fs::create_directories(link.parent_path());
    fs::create_directories(target);
    // Without this check, a second port under the same hub or adapter would make create_symlink
    // throw, which the constructor or Plug would turn into a bench that is not ok.
    if (!fs::is_symlink(link)) {
        fs::create_symlink(fs::relative(target, link.parent_path()), link);
    }
}

void WriteIfGiven(const fs::path& path, const char* text) {
    if (text != nullptr) {
        WriteText(path, text);
    }
}

// A device folder of a bus, with its subsystem and, where given, its driver.
fs::path Device(const fs::path& sysfs, const fs::path& folder, const std::string& bus,
                const char* driver) {
    fs::create_directories(folder);
    Link(folder / "subsystem", sysfs / "bus" / bus);
    if (driver != nullptr) {
        Link(folder / "driver", sysfs / "bus" / bus / "drivers" / driver);
    }
    return folder;
}

fs::path UsbDevice(const fs::path& sysfs, const fs::path& folder, const char* vendorId,
                   const char* productId) {
    Device(sysfs, folder, "usb", "usb");
    WriteText(folder / "idVendor", vendorId);
    WriteText(folder / "idProduct", productId);
    return folder;
}

// The USB adapter's interface below its device below a hub below the root hub; the
// interface is where its driver binds. The kernel writes bNumInterfaces as "%2d" and
// bInterfaceNumber as "%02x".
fs::path UsbInterface(const fs::path& sysfs, const FakePort& port) {
    const fs::path root =
        UsbDevice(sysfs, sysfs / "devices/pci0000:00/0000:00:14.0/usb1", "1d6b", "0002");
    const fs::path hub = UsbDevice(sysfs, root / "1-1", "05e3", "0610");
    const fs::path adapter = UsbDevice(sysfs, hub / port.location, port.vendorId, port.productId);
    WriteIfGiven(adapter / "manufacturer", port.manufacturer);
    WriteIfGiven(adapter / "product", port.product);
    WriteIfGiven(adapter / "serial", port.serialNumber);
    char count[8];
    // The %2d format pads a one-digit count with a space: 4 is written as " 4".
    std::snprintf(count, sizeof(count), "%2d", port.interfaces);
    WriteText(adapter / "bNumInterfaces", count);
    // The interface folder is named by the location, ":1." and the interface number in decimal, so
    // ttyUSB5 gets 1-1.5:1.2; its driver is the port's driver, not usb.
    const fs::path interface = Device(
        sysfs,
        adapter / (std::string(port.location) + ":1." + std::to_string(port.interfaceNumber)),
        "usb", port.driver);
    char number[8];
    // With %02x the interface number is two hex digits: 1 becomes 01 and 10 becomes 0a.
    std::snprintf(number, sizeof(number), "%02x", port.interfaceNumber);
    WriteText(interface / "bInterfaceNumber", number);
    return interface;
}

// The tty's own folder, below the device that the tty's "device" link names.
fs::path TtyBelow(const fs::path& device, const std::string& name) {
    const fs::path tty = device / "tty" / name;
    fs::create_directories(tty);
    // From device/tty/<name> the relative target is ../.., which resolves back to the device
    // folder.
    fs::create_symlink(fs::relative(device, tty), tty / "device");
    return tty;
}

fs::path UartTty(const fs::path& sysfs, const FakePort& port, int index) {
    // The index makes the PNP node name: index 5 gives 00:05, with the folders 00:05:0 and
    // 00:05:0.0 below it.
    const std::string node = "00:0" + std::to_string(index);
    const fs::path controller = Device(sysfs, sysfs / "devices/pnp0" / node, "pnp", port.driver);
    const fs::path ctrl = Device(sysfs, controller / (node + ":0"), "serial-base", "ctrl");
    const fs::path serialPort = Device(sysfs, ctrl / (node + ":0.0"), "serial-base", "port");
    const fs::path tty = TtyBelow(serialPort, port.name);
    WriteText(tty / "type", std::to_string(port.uartType));
    return tty;
}

}  // namespace

FakePortBench::FakePortBench(const std::vector<FakePort>& ports, const std::string& folder,
                             const std::map<std::string, std::string>& devices)
    : devices_given_(devices) {
    std::error_code error;
    if (folder.empty()) {
        char pattern[] = "/tmp/repairveld-bench-XXXXXX";
        ok_ = mkdtemp(pattern) != nullptr;
        root_ = ok_ ? pattern : "";
    } else {
        // create_directory gives false both for a folder that already exists and, with error set,
        // for one that cannot be made; either way root_ stays empty.
        ok_ = fs::create_directory(folder, error);
        root_ = ok_ ? fs::absolute(folder).string() : "";
    }
    if (!ok_) {
        return;  // a folder that was there before is not the bench's to fill or remove
    }
    devices_ = root_ + "/dev";
    sysfs_ = root_ + "/sys";
    // A bench that cannot be built says so through ok(), and is still removed.
    try {
        fs::create_directories(devices_);
        fs::create_directories(sysfs_);
        for (const FakePort& port : ports) {
            Add(port);
        }
    } catch (const fs::filesystem_error&) {
        ok_ = false;
    }
    // Set whenever the root was made, even if a port failed to build, so the destructor always has
    // them to unset.
    setenv("REPAIRVELD_DEVICE_DIR", devices_.c_str(), 1);
    setenv("REPAIRVELD_SYSFS_ROOT", sysfs_.c_str(), 1);
}

FakePortBench::~FakePortBench() {
    if (root_.empty()) {
        return;
    }
    unsetenv("REPAIRVELD_DEVICE_DIR");
    unsetenv("REPAIRVELD_SYSFS_ROOT");
    std::error_code error;
    fs::remove_all(root_, error);
}

bool FakePortBench::Plug(const FakePort& port) {
    try {
        Add(port);
    } catch (const fs::filesystem_error&) {
        ok_ = false;
    }
    return ok_;
}

void FakePortBench::Unplug(const std::string& name) {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] != name) {
            continue;
        }
        struct stat status;
        std::error_code error;
        // The pseudo-terminal's device number, read before it is hung up, names the dev/char link,
        // which stays when stat fails; the by-id and by-path links and the sysfs device folders
        // stay in every case.
        if (stat(ptys_[i]->slave_path().c_str(), &status) == 0) {
            fs::remove(fs::path(sysfs_) / "dev/char" /
                           (std::to_string(major(status.st_rdev)) + ":" +
                            std::to_string(minor(status.st_rdev))),
                       error);
        }
        fs::remove(fs::path(sysfs_) / "class/tty" / name, error);
        fs::remove(fs::path(devices_) / name, error);
        // Hanging up comes before the erase, which destroys the PtyPair; erasing index i from both
        // vectors keeps them in step.
        ptys_[i]->HangUp();
        ptys_.erase(ptys_.begin() + static_cast<std::ptrdiff_t>(i));
        names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

PtyPair& FakePortBench::Pty(const std::string& name) {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return *ptys_[i];
        }
    }
    std::abort();
}

void FakePortBench::Add(const FakePort& port) {
    std::string device;
    // A given device node is used as it is; otherwise a new pseudo-terminal is recorded under the
    // name even when its ok() is false, and its empty path then stops the port below.
    const auto given = devices_given_.find(port.name);
    if (given != devices_given_.end()) {
        device = given->second;
    } else {
        ptys_.push_back(std::make_unique<PtyPair>());
        names_.push_back(port.name);
        device = ptys_.back()->ok() ? ptys_.back()->slave_path() : "";
    }
    struct stat status;
    // stat supplies st_rdev for the major:minor key further down; a device that cannot be stat'ed
    // gets no links at all and marks the bench not ok.
    if (device.empty() || stat(device.c_str(), &status) != 0) {
        ok_ = false;
        return;
    }
    const fs::path devices = devices_;
    const fs::path sysfs = sysfs_;
    fs::create_symlink(device, devices / port.name);
    for (const auto& [folder, link] :
         {std::pair<const char*, const char*>{"by-id", port.byId}, {"by-path", port.byPath}}) {
        if (link != nullptr) {
            fs::create_directories(devices / "serial" / folder);
            // From serial/by-id/<link> the target ../../<name> resolves to the port's link in the
            // device folder, not to the pseudo-terminal itself.
            fs::create_symlink(fs::path("../..") / port.name, devices / "serial" / folder / link);
        }
    }

    fs::path tty;
    switch (port.bus) {
        case FakePort::Bus::UsbSerial: {
            // A USB serial adapter has a usb-serial port folder, named after the tty, between its
            // interface and the tty; a CDC ACM device has its tty directly below the interface.
            const fs::path usbPort =
                Device(sysfs, UsbInterface(sysfs, port) / port.name, "usb-serial", port.driver);
            tty = TtyBelow(usbPort, port.name);
            break;
        }
        case FakePort::Bus::UsbAcm:
            tty = TtyBelow(UsbInterface(sysfs, port), port.name);
            break;
        case FakePort::Bus::Uart:
            // When the bench made this port's pseudo-terminal, names_ already holds it, so the
            // index counts the bench's own ports so far: ttyS0 of kStandardBench is the fifth and
            // gets 00:05.
            tty = UartTty(sysfs, port, static_cast<int>(names_.size()));
            break;
        case FakePort::Bus::PseudoTerminal:
            return;  // the kernel keeps no sysfs entry for these
    }
    const std::string number =
        std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
    fs::create_directories(sysfs / "dev/char");
    // Both dev/char/<major:minor> and class/tty/<name> are relative links to the same tty folder,
    // so the port's description is reachable either way.
    fs::create_symlink(fs::relative(tty, sysfs / "dev/char"), sysfs / "dev/char" / number);
    fs::create_directories(sysfs / "class/tty");
    fs::create_symlink(fs::relative(tty, sysfs / "class/tty"), sysfs / "class/tty" / port.name);
}

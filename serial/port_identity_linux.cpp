// Port identities on Linux, read from sysfs. The device number of the name (links followed)
// leads to the tty's sysfs entry (/sys/dev/char/MAJOR:MINOR); its device and the parents of
// that device tell what the port is: a usb-serial port hangs below a USB interface, a CDC ACM
// tty below the interface itself, and the USB device above holds the ids and texts. Nothing
// is opened. REPAIRVELD_SYSFS_ROOT, when set, replaces /sys; the stable names are looked up
// in REPAIRVELD_DEVICE_DIR/serial when that is set, else in /dev/serial.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>

#include "serial/port_identity.h"
#include "serial/port_presence.h"

namespace {

// Pseudo-terminal slaves (/dev/pts/N) have majors 136 to 143 and no sysfs entry.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

std::string EnvironmentOr(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0' ? std::string(value) : fallback;
}

std::string SysfsRoot() {
    return EnvironmentOr("REPAIRVELD_SYSFS_ROOT", "/sys");
}

std::string StableNameRoot() {
    const char* devices = std::getenv("REPAIRVELD_DEVICE_DIR");
    return devices != nullptr && devices[0] != '\0' ? std::string(devices) + "/serial"
                                                    : std::string("/dev/serial");
}

// The path with every link followed; empty when it does not lead anywhere.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string Basename(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Parent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A sysfs attribute's text: its first line without trailing blanks; empty when missing.
std::string ReadAttribute(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::string();
    }
    const size_t end = line.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// The name of what a sysfs link such as "driver" or "subsystem" points at.
std::string LinkName(const std::string& path) {
    const std::string target = Resolved(path);
    return target.empty() ? std::string() : Basename(target);
}

uint16_t ParseHexId(const std::string& text) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    return end != text.c_str() && *end == '\0' && value <= 0xFFFF ? static_cast<uint16_t>(value)
                                                                  : 0;
}

// The tty's own sysfs folder: by device number, or, should that table be missing, by the
// kernel name of the device node.
std::string TtyFolder(dev_t device, const std::string& devicePath) {
    const std::string root = SysfsRoot();
    const std::string byNumber =
        root + "/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::string folder = Resolved(byNumber);
    if (folder.empty() && devicePath.rfind("/dev/", 0) == 0) {
        folder = Resolved(root + "/class/tty/" + Basename(devicePath));
    }
    return folder;
}

// The USB device above a port's device: the nearest folder upwards with vendor and product
// ids. Empty for ports that are not USB.
std::string UsbDeviceFolder(const std::string& deviceFolder) {
    const std::string root = Resolved(SysfsRoot());
    for (std::string folder = deviceFolder; folder.size() > root.size(); folder = Parent(folder)) {
        if (Exists(folder + "/idVendor") && Exists(folder + "/idProduct")) {
            return folder;
        }
    }
    return std::string();
}

// The driver of the port: its device's, or for a port on the serial core's own bus, that of
// the controller above it (serial8250, a PCI card's driver).
std::string DriverName(const std::string& deviceFolder) {
    const std::string root = Resolved(SysfsRoot());
    for (std::string folder = deviceFolder; folder.size() > root.size(); folder = Parent(folder)) {
        if (LinkName(folder + "/subsystem") == "serial-base") {
            continue;
        }
        const std::string driver = LinkName(folder + "/driver");
        if (!driver.empty()) {
            return driver;
        }
    }
    return std::string();
}

// The kernel's names of the UART types in a serial port's "type" attribute.
std::string UartModel(int type) {
    struct Model {
        int type;
        const char* name;
    };
    static const Model kModels[] = {{1, "8250"},     {2, "16450"},    {3, "16550"},   {4, "16550A"},
                                    {5, "Cirrus"},   {6, "16650"},    {7, "16650V2"}, {8, "16750"},
                                    {9, "Startech"}, {10, "16C950"},  {11, "16654"},  {12, "16850"},
                                    {13, "RSA"},     {14, "NS16550A"}};
    for (const Model& model : kModels) {
        if (model.type == type) {
            return model.name;
        }
    }
    return "type " + std::to_string(type);
}

// The interface the port's device hangs below (a usb-serial port) or is (a CDC ACM tty), on
// a USB device of several interfaces; -1 on a device of one.
int InterfaceNumber(const std::string& deviceFolder, const std::string& usbFolder) {
    if (std::atoi(ReadAttribute(usbFolder + "/bNumInterfaces").c_str()) < 2) {
        return -1;
    }
    for (std::string folder = deviceFolder; folder.size() > usbFolder.size();
         folder = Parent(folder)) {
        const std::string number = ReadAttribute(folder + "/bInterfaceNumber");
        if (!number.empty()) {
            char* end = nullptr;
            const long value = std::strtol(number.c_str(), &end, 16);
            return *end == '\0' && value >= 0 && value <= 0xFF ? static_cast<int>(value) : -1;
        }
    }
    return -1;
}

void DescribeUsb(const std::string& usbFolder, PortIdentity& identity) {
    identity.kind = PortIdentity::Kind::Usb;
    identity.description = "USB serial adapter";
    identity.vendorId = ParseHexId(ReadAttribute(usbFolder + "/idVendor"));
    identity.productId = ParseHexId(ReadAttribute(usbFolder + "/idProduct"));
    identity.manufacturer = ReadAttribute(usbFolder + "/manufacturer");
    identity.product = ReadAttribute(usbFolder + "/product");
    identity.serialNumber = ReadAttribute(usbFolder + "/serial");
    identity.location = Basename(usbFolder);
}

// A tty of the serial core: a UART the kernel found, or a slot without one.
void DescribeUart(const std::string& typeText, PortIdentity& identity) {
    const int type = std::atoi(typeText.c_str());
    if (type == 0) {
        identity.kind = PortIdentity::Kind::Absent;
        identity.description = "no UART present";
        return;
    }
    identity.kind = PortIdentity::Kind::Uart;
    identity.description = UartModel(type) + " UART";
}

void DescribeTty(const std::string& ttyFolder, PortIdentity& identity) {
    const std::string deviceFolder = Resolved(ttyFolder + "/device");
    if (deviceFolder.empty()) {
        identity.kind = PortIdentity::Kind::Other;
        identity.description = "virtual terminal";
        return;
    }
    identity.driver = DriverName(deviceFolder);
    const std::string usbFolder = UsbDeviceFolder(deviceFolder);
    if (!usbFolder.empty()) {
        DescribeUsb(usbFolder, identity);
        identity.interfaceNumber = InterfaceNumber(deviceFolder, usbFolder);
        return;
    }
    const std::string type = ReadAttribute(ttyFolder + "/type");
    if (!type.empty()) {
        DescribeUart(type, identity);
        return;
    }
    identity.kind = PortIdentity::Kind::Other;
    const std::string bus = LinkName(deviceFolder + "/subsystem");
    identity.description = bus.empty() ? "serial device" : "serial device on " + bus;
}

// The first link in the folder, in name order, that leads to the same device.
std::string StableName(const std::string& folder, dev_t device) {
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return std::string();
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(directory)) {
        names.emplace_back(entry->d_name);
    }
    closedir(directory);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat status;
        if (name[0] != '.' && stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode) &&
            status.st_rdev == device) {
            return path;
        }
    }
    return std::string();
}

}  // namespace

PortIdentity DescribePort(const std::string& name) {
    PortIdentity identity;
    identity.name = name;
    struct stat status;
    if (stat(name.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return identity;
    }
    const dev_t device = status.st_rdev;
    identity.devicePath = Resolved(name);
    const std::string ttyFolder = TtyFolder(device, identity.devicePath);
    if (!ttyFolder.empty()) {
        DescribeTty(ttyFolder, identity);
    } else if (major(device) >= kFirstPtyMajor && major(device) <= kLastPtyMajor) {
        identity.kind = PortIdentity::Kind::PseudoTerminal;
        identity.description = "pseudo-terminal";
    } else {
        identity.kind = PortIdentity::Kind::Other;
        identity.description = "character device";
    }
    const std::string stableRoot = StableNameRoot();
    identity.byId = StableName(stableRoot + "/by-id", device);
    identity.byPath = StableName(stableRoot + "/by-path", device);
    return identity;
}

bool PortDevicePresent(const char* name) {
    struct stat status;
    return stat(name, &status) == 0 && S_ISCHR(status.st_mode);
}

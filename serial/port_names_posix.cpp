// Linux serial device names: port number n stands for /dev/ttyS<n>, /dev/ttyUSB<n> and
// /dev/ttyACM<n>. REPAIRVELD_DEVICE_DIR, when set, replaces /dev; the tests point it at a
// folder of links to pseudo-terminals. A name is a path, kept and compared as given: device
// paths tell letter case apart, and two paths to one device are told apart by the device.
#include "serial/port_names.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
constexpr int kFamilyCount = static_cast<int>(sizeof(kFamilies) / sizeof(kFamilies[0]));

const char* DeviceDirectory() {
    const char* directory = std::getenv("REPAIRVELD_DEVICE_DIR");
    return directory != nullptr && directory[0] != '\0' ? directory : "/dev";
}

}  // namespace

int PortNameFamilyCount() {
    return kFamilyCount;
}

bool FormatPortName(int number, int family, char* buffer, size_t size) {
    if (family < 0 || family >= kFamilyCount) {
        return false;
    }
    const int length =
        std::snprintf(buffer, size, "%s/%s%d", DeviceDirectory(), kFamilies[family], number);
    return length >= 0 && static_cast<size_t>(length) < size;
}

std::string CanonicalPortName(const std::string& name) {
    return name;
}

bool SamePortName(const std::string& a, const std::string& b) {
    return a == b;
}

std::string PortDevice(const std::string& name) {
    struct stat status;
    if (name.empty() || stat(name.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) {
        return std::string();
    }
    return std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
}

std::string PortOpenName(const std::string& name) {
    return name;
}

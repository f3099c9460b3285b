// COM names in any spelling, on every platform: records written on Windows are read anywhere.
#include <cctype>

#include "serial/port_names.h"

namespace {

constexpr char kDeviceNamespace[] = "\\\\.\\";
constexpr size_t kDeviceNamespaceLength = sizeof(kDeviceNamespace) - 1;

}  // namespace

bool IsComName(const std::string& name) {
    if (name.size() <= 3 || name.find_first_not_of("0123456789", 3) != std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return false;
        }
    }
    return true;
}

std::string CanonicalComName(const std::string& name) {
    const std::string bare = name.compare(0, kDeviceNamespaceLength, kDeviceNamespace) == 0
                                 ? name.substr(kDeviceNamespaceLength)
                                 : name;
    return IsComName(bare) ? "COM" + bare.substr(3) : name;
}

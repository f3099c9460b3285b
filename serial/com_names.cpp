// COM names in any spelling, on every platform: records written on Windows are read anywhere.
#include <cctype>

#include "serial/port_names.h"

namespace {

// The device namespace (\\.\COM12) and the file namespace (\\?\COM12): Windows leads both
// to the same device.
constexpr char kDeviceNamespace[] = "\\\\.\\";
constexpr char kFileNamespace[] = "\\\\?\\";
constexpr size_t kNamespaceLength = sizeof(kDeviceNamespace) - 1;
constexpr char kBlanks[] = " \t";

bool HasComPrefix(const std::string& name) {
    if (name.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return false;
        }
    }
    return true;
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The name as Windows reads a device name: blanks around it, a namespace prefix and one
// trailing colon (COM5:, as older programs write it) are no part of it.
std::string BareComName(const std::string& name) {
    const size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::string();
    }
    std::string bare = name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
    if (bare.compare(0, kNamespaceLength, kDeviceNamespace) == 0 ||
        bare.compare(0, kNamespaceLength, kFileNamespace) == 0) {
        bare.erase(0, kNamespaceLength);
    }
    if (!bare.empty() && bare.back() == ':') {
        bare.pop_back();
    }
    return bare;
}

}  // namespace

bool IsComName(const std::string& name) {
    const std::string digits = name.size() > 3 ? name.substr(3) : std::string();
    return HasComPrefix(name) && AllDigits(digits) && (digits.size() == 1 || digits[0] != '0');
}

std::string CanonicalComName(const std::string& name) {
    const std::string bare = BareComName(name);
    return IsComName(bare) ? "COM" + bare.substr(3) : name;
}

bool IsMisnumberedComName(const std::string& name) {
    const std::string bare = BareComName(name);
    return HasComPrefix(bare) && AllDigits(bare.substr(3)) && !IsComName(bare);
}

/*
 * Reads a Windows device id. The text is split at backslashes, and the second part's tokens (split
 * at '&' and '+') give the VID_, PID_ and MI_ numbers. A third part becomes the serial number only
 * for a USB id that has no interface and no '&' in it.
 */
#include "serial/usb_device_id.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace {

// Always gives at least one part and keeps empty parts: "USB\" gives "USB" and "".
std::vector<std::string> Split(const std::string& text, const char* separators) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find_first_of(separators, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A token "NAME_xxxx" with digits digits of the given base after the prefix.
bool TakeNumber(const std::string& token, const char* prefix, size_t digits, int base,
                long& value) {
    // The prefix is matched without regard to letter case, and the length must be exact. strtol
    // must use every digit, and the first-character check refuses a sign or space that strtol
    // would skip: "PID_+403" fails, while "vid_0403" gives 1027.
    const std::string upper = Upper(token);
    const std::string start(prefix);
    if (upper.size() != start.size() + digits || upper.compare(0, start.size(), start) != 0) {
        return false;
    }
    char* end = nullptr;
    const std::string number = upper.substr(start.size());
    value = std::strtol(number.c_str(), &end, base);
    return *end == '\0' && std::isxdigit(static_cast<unsigned char>(number[0]));
}

}  // namespace

bool ParseUsbDeviceId(const std::string& id, UsbDeviceId& parsed) {
    parsed = UsbDeviceId();
    const std::vector<std::string> parts = Split(id, "\\");
    if (parts.size() < 2) {
        return false;
    }
    bool vendor = false;
    bool product = false;
    // For "FTDIBUS\VID_0403+PID_6001+A12345A\0000" the tokens are VID_0403, PID_6001 and A12345A,
    // and the last one is ignored; a repeated token overwrites the earlier value.
    for (const std::string& token : Split(parts[1], "&+")) {
        long value = 0;
        if (TakeNumber(token, "VID_", 4, 16, value)) {
            parsed.vendorId = static_cast<uint16_t>(value);
            vendor = true;
        } else if (TakeNumber(token, "PID_", 4, 16, value)) {
            parsed.productId = static_cast<uint16_t>(value);
            product = true;
        } else if (TakeNumber(token, "MI_", 2, 16, value)) {
            parsed.interfaceNumber = static_cast<int>(value);
        }
    }
    // The reset means a failed id leaves no partial ids behind in parsed.
    if (!vendor || !product) {
        parsed = UsbDeviceId();
        return false;
    }
    // Ids that Windows makes up hold '&'; a serial number reported by the device does not.
    if (Upper(parts[0]) == "USB" && parsed.interfaceNumber < 0 && parts.size() == 3 &&
        !parts[2].empty() && parts[2].find('&') == std::string::npos) {
        parsed.serialNumber = parts[2];
    }
    return true;
}

// COM names: the plain device names for 0 to 9, the device-namespace form from 10 on, which
// Windows requires for port numbers above 9. Shown, kept and compared, a COM name is COM12.
#include "serial/port_names.h"

#include <cctype>
#include <cstdio>

namespace {

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

int PortNameFamilyCount() {
    return 1;
}

bool FormatPortName(int number, int /*family*/, char* buffer, size_t size) {
    const char* format = number < 10 ? "COM%d" : "\\\\.\\COM%d";
    const int length = std::snprintf(buffer, size, format, number);
    return length >= 0 && static_cast<size_t>(length) < size;
}

std::string CanonicalPortName(const std::string& name) {
    return CanonicalComName(name);
}

bool SamePortName(const std::string& a, const std::string& b) {
    return Upper(CanonicalPortName(a)) == Upper(CanonicalPortName(b));
}

std::string PortDevice(const std::string& name) {
    return Upper(CanonicalPortName(name));
}

std::string PortOpenName(const std::string& name) {
    const std::string canonical = CanonicalPortName(name);
    return IsComName(canonical) ? std::string("\\\\.\\") + canonical : name;
}

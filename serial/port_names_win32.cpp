// COM names: the plain device names for 0 to 9, the device-namespace form from 10 on, which
// Windows requires for port numbers above 9.
#include "serial/port_names.h"

#include <cstdio>

int PortNameFamilyCount() {
    return 1;
}

bool FormatPortName(int number, int /*family*/, char* buffer, size_t size) {
    const char* format = number < 10 ? "COM%d" : "\\\\.\\COM%d";
    const int length = std::snprintf(buffer, size, format, number);
    return length >= 0 && static_cast<size_t>(length) < size;
}

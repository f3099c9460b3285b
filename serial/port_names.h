// The names by which the port numbers 0 to 254 are opened, listed and logged on this
// platform: COM names on Windows, device paths of the serial device families on Linux.
#pragma once

#include <cstddef>

// How many names each port number has: one on Windows; on Linux one per device family
// (ttyS, ttyUSB, ttyACM), probed in that order.
int PortNameFamilyCount();

// Writes the name of a port number in one family, zero-terminated, into buffer. False when
// the name does not fit into size bytes; then the buffer holds no usable name.
bool FormatPortName(int number, int family, char* buffer, size_t size);

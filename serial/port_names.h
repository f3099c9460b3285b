// The names by which the port numbers 0 to 254 are opened, listed and logged on this
// platform: COM names on Windows, device paths of the serial device families on Linux; and
// the one form in which a port's name is shown, kept and compared.
#pragma once

#include <cstddef>
#include <string>

// How many names each port number has: one on Windows; on Linux one per device family
// (ttyS, ttyUSB, ttyACM), probed in that order.
int PortNameFamilyCount();

// Writes the name of a port number in one family, zero-terminated, into buffer. False when
// the name does not fit into size bytes; then the buffer holds no usable name.
bool FormatPortName(int number, int family, char* buffer, size_t size);

// The name in the form it is shown, kept and compared in. Windows: a COM name in upper case
// without the device-namespace prefix, however it was written (\\.\com12 is COM12); other
// names as given. Linux: the path as given, since device paths tell letter case apart.
std::string CanonicalPortName(const std::string& name);

// COM followed by a port number in any letter case: digits without a leading zero (COM05
// is no name Windows gives a port).
bool IsComName(const std::string& name);

// A COM name in any letter case, with or without the device-namespace prefix (\\.\com12) or
// the file-namespace prefix (\\?\com12), a trailing colon (com12:) and blanks around it, as
// COM12; other names as given. The same on every platform, for names recorded on Windows.
std::string CanonicalComName(const std::string& name);

// COM and digits with a leading zero, in any of the spellings above (COM05, \\.\COM012):
// no port is called so, and guessing which port was meant could open the wrong one.
bool IsMisnumberedComName(const std::string& name);

// Whether two names stand for the same port by their spelling: their canonical forms are
// equal (on Windows without regard to letter case, as Windows names devices).
bool SamePortName(const std::string& a, const std::string& b);

// The device a port's name leads to, for telling whether two names stand for one port
// however they are spelt: on Linux the device number of the node, links followed (a link and
// its target, or two nodes of one device, are one port); on Windows the name's canonical
// form without regard to letter case. Empty when the name leads to no device.
std::string PortDevice(const std::string& name);

// The name a port is opened by: on Windows a COM name in the device namespace (\\.\COM12),
// the form Windows opens at every number and the only one from COM10 on; else as given.
std::string PortOpenName(const std::string& name);

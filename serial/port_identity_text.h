// A port's identity in words on one line, for --list and for usage errors that list ports.
#pragma once

#include <string>
#include <vector>

#include "serial/port_identity.h"

// What the system knows of the port, most telling first, without its name: for a USB
// adapter "USB 0403:6001 FTDI FT232R USB UART, serial A12345, location 1-1.3, driver
// ftdi_sio" (and ", interface 2" after the location on an adapter of several) and its stable
// names; for others what they are.
std::string IdentitySummary(const PortIdentity& port);

// Which port of a multi-port adapter this is, in the operator's words: «интерфейс 2», the
// USB interface as the adapter's makers and the system's device lists number it. Empty on
// an adapter of one interface.
std::string InterfaceWords(const PortIdentity& port);

// The port as the operator knows it: COM7, not \\.\COM7; ttyUSB0, not /dev/ttyUSB0.
std::string PortLabel(const std::string& name);

// One line per port: its name, padded to the longest name, then its summary.
std::string PortListText(const std::vector<PortIdentity>& ports);

// How a port ticked in the bench's settings is kept, so that its slot keeps its adapter: by
// the adapter's serial number, else by the socket it sits in, else by the port's name; on an
// adapter of several ports with the port's interface.
#pragma once

#include <string>
#include <vector>

#include "serial/port_identity.h"

// usb:VID:PID:SERIAL[:ifN], location:PATH[:ifN] or the name, as the station takes ports.
std::string KeptPort(const PortIdentity& port);

// Whether a kept port (any form the station takes) stands for the port.
bool KeptPortMatches(const std::string& kept, const PortIdentity& port);

// Whether two kept ports say the same port, in any spelling of a name (COM3, \\.\com3).
bool SameKeptPort(const std::string& a, const std::string& b);

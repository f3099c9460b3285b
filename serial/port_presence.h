// Whether a device stands behind a port name, asked without opening it: an open can reset a
// board (DTR) or disturb the program that holds the port. Implemented beside each platform's
// port identity.
#pragma once

bool PortDevicePresent(const char* name);

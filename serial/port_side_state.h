// What the port layer keeps beside each open handle, on every platform: bytes put back in
// front of the port's input (UnreadPort), and whether the port's device has gone (a pulled
// adapter), after which nothing more is read from or written into it.
#pragma once

#include <cstdint>

#include "serial/serial_port.h"

// Moves up to count put-back bytes to buffer; the number moved (0 when there are none).
uint32_t TakeUnreadBytes(PortHandle port, void* buffer, uint32_t count);

void MarkDeviceGone(PortHandle port);

// The handle is being closed: everything kept for it goes.
void ForgetPort(PortHandle port);

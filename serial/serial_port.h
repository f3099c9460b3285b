// Access to one serial port: exclusive open by name, the line settings and time-outs the
// boot exchange relies on, synchronous reads and writes. One implementation per platform
// (port_win32.cpp, port_posix.cpp).
#pragma once

#include <cstdint>

// A plain platform handle: a Win32 HANDLE or a POSIX file descriptor.
using PortHandle = intptr_t;
constexpr PortHandle kInvalidPortHandle = -1;

// Opens an existing device for reading and writing, exclusively; kInvalidPortHandle when it
// does not exist or another program holds it. Sets no line settings and discards nothing:
// bytes that arrive from the open on wait, unchanged, for the first ReadPort.
PortHandle OpenComPort(const char* name);

// 115200 8N1, raw, no flow control; then the read time-outs (5 ms between bytes, 2 ms per
// byte plus 100 ms in all) and no write time-outs. False only when the time-outs are refused.
bool ConfigureComPort(PortHandle port);

// Reads up to count bytes to the start of buffer. Returns when count bytes have come, when
// more than 5 ms pass after a byte without another, or after 2 * count + 100 ms in all.
// Gives the number of bytes received; a failed read gives 0 (at once when the device has
// gone).
uint32_t ReadPort(PortHandle port, void* buffer, uint32_t count);

// Writes all count bytes; returns the number written (no caller needs it).
uint32_t WritePort(PortHandle port, const void* buffer, uint32_t count);

// Closes the port; nothing kept for it (put-back bytes, a gone device) outlives the handle.
void ClosePort(PortHandle port);

// Puts bytes back in front of what the port has received: the next reads give them first, at
// once, as if they had just arrived. A station reads a board's first prompt itself before it
// hands the port to a run.
void UnreadPort(PortHandle port, const void* bytes, uint32_t count);

// True once a read or a write has found the port's device gone (an adapter pulled out, a
// line hung up): from then on reads give 0 at once and writes send nothing.
bool PortDeviceGone(PortHandle port);

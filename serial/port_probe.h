// The port scan's test of one port name: could OpenComPort open it right now? Leaves the
// device as it found it.
#pragma once

// True when the device exists and no other program holds it. The device is closed again
// before this returns.
bool ProbeComPort(const char* name);

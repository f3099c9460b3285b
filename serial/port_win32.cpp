// Serial ports on Windows: the COM device is opened unshared, so while it is open no other
// program can open it; the read time-outs are the driver's own COMMTIMEOUTS.
#include <windows.h>

#include <cstring>

#include "serial/port_probe.h"
#include "serial/serial_port.h"

namespace {

HANDLE ToHandle(PortHandle port) {
    return reinterpret_cast<HANDLE>(port);
}

}  // namespace

PortHandle OpenComPort(const char* name) {
    HANDLE handle =
        CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    return reinterpret_cast<PortHandle>(handle);
}

bool ConfigureComPort(PortHandle port) {
    // Members that the mode text does not set stay zero: no flow control of any kind, no
    // parity checking, no error replacement, NUL bytes kept.
    DCB dcb;
    std::memset(&dcb, 0, sizeof(dcb));
    BuildCommDCBA("115200, N, 8, 1", &dcb);
    dcb.BaudRate = 115200;
    SetCommState(ToHandle(port), &dcb);

    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 5;
    timeouts.ReadTotalTimeoutMultiplier = 2;
    timeouts.ReadTotalTimeoutConstant = 100;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    return SetCommTimeouts(ToHandle(port), &timeouts) != FALSE;
}

uint32_t ReadPort(PortHandle port, void* buffer, uint32_t count) {
    DWORD received = 0;
    ReadFile(ToHandle(port), buffer, count, &received, NULL);
    return received;
}

uint32_t WritePort(PortHandle port, const void* buffer, uint32_t count) {
    DWORD written = 0;
    WriteFile(ToHandle(port), buffer, count, &written, NULL);
    return written;
}

void ClosePort(PortHandle port) {
    CloseHandle(ToHandle(port));
}

bool ProbeComPort(const char* name) {
    const PortHandle port = OpenComPort(name);
    if (port == kInvalidPortHandle) {
        return false;
    }
    ClosePort(port);
    return true;
}

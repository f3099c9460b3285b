// Serial ports on Windows: the COM device is opened unshared, so while it is open no other
// program can open it; the read time-outs are the driver's own COMMTIMEOUTS.
#include <windows.h>

#include <cstring>

#include "serial/port_names.h"
#include "serial/port_probe.h"
#include "serial/port_side_state.h"
#include "serial/serial_port.h"

namespace {

HANDLE ToHandle(PortHandle port) {
    return reinterpret_cast<HANDLE>(port);
}

// What a COM device's calls fail with once the adapter behind it has been pulled out (the
// USB serial drivers differ in which one they give; Wine gives ERROR_NOT_READY).
bool IsGoneError(DWORD error) {
    return error == ERROR_BAD_COMMAND || error == ERROR_DEVICE_REMOVED ||
           error == ERROR_DEVICE_NOT_CONNECTED || error == ERROR_GEN_FAILURE ||
           error == ERROR_ACCESS_DENIED || error == ERROR_OPERATION_ABORTED ||
           error == ERROR_NOT_READY;
}

void NoteFailure(PortHandle port) {
    if (IsGoneError(GetLastError())) {
        MarkDeviceGone(port);
    }
}

}  // namespace

// A COM name is opened in the device namespace, whichever way it was written: COM12 as
// \\.\COM12, so that the name a port is shown and kept by opens it at every number.
PortHandle OpenComPort(const char* name) {
    HANDLE handle = CreateFileA(PortOpenName(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL,
                                OPEN_EXISTING, 0, NULL);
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
    if (const uint32_t unread = TakeUnreadBytes(port, buffer, count)) {
        return unread;
    }
    if (PortDeviceGone(port)) {
        return 0;
    }
    DWORD received = 0;
    if (!ReadFile(ToHandle(port), buffer, count, &received, NULL)) {
        NoteFailure(port);
    } else if (received == 0 && !ClearCommError(ToHandle(port), NULL, NULL)) {
        // Some drivers let a read of a removed device run out its time-out and report
        // nothing: the device's status is asked for, which such a device refuses. The port
        // aborts nothing on line errors, so clearing them changes nothing else.
        NoteFailure(port);
    }
    return received;
}

uint32_t WritePort(PortHandle port, const void* buffer, uint32_t count) {
    if (PortDeviceGone(port)) {
        return 0;
    }
    DWORD written = 0;
    if (!WriteFile(ToHandle(port), buffer, count, &written, NULL)) {
        NoteFailure(port);
    }
    return written;
}

void ClosePort(PortHandle port) {
    ForgetPort(port);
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

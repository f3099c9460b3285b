/*
 * Starts the sockets layer at version 1.1; its stop runs at process exit.
 */
#include "winframe/sockets.h"

#include <winsock2.h>

#include <cstdlib>

namespace {

void StopSockets() {
    WSACleanup();
}

}  // namespace

BOOL AfxSocketInit() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(1, 1), &data) != 0) {
        return FALSE;
    }
    // Another granted version is refused after the layer is stopped.
    if (LOBYTE(data.wVersion) != 1 || HIBYTE(data.wVersion) != 1) {
        WSACleanup();
        return FALSE;
    }
    std::atexit(StopSockets);
    return TRUE;
}

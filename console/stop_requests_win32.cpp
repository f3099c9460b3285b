// Stop requests on Windows: the console's Ctrl-C and Ctrl-Break only count. Closing the
// console cannot be refused for long, so it counts twice: the runs are abandoned cleanly.
#include <windows.h>

#include <atomic>

#include "console/stop_requests.h"

namespace {

std::atomic<int> g_requests{0};

BOOL WINAPI CountStopRequest(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_requests.fetch_add(1);
            return TRUE;
        case CTRL_CLOSE_EVENT:
            g_requests.fetch_add(2);
            Sleep(4000);  // the runs end within a second once abandoned
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void CatchStopRequests() {
    SetConsoleCtrlHandler(CountStopRequest, TRUE);
}

int StopRequestCount() {
    return g_requests.load();
}

// Stop requests on POSIX: SIGINT and SIGTERM only count; the main loop looks at the count.
#include <signal.h>

#include <atomic>

#include "console/stop_requests.h"

namespace {

std::atomic<int> g_requests{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted from a signal handler");

extern "C" void CountStopRequest(int) {
    g_requests.fetch_add(1);
}

}  // namespace

void CatchStopRequests() {
    struct sigaction action = {};
    action.sa_handler = CountStopRequest;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopRequestCount() {
    return g_requests.load();
}

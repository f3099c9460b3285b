/*
 * Look may be called from any wait as often as it likes: the first call always probes, later calls
 * within 100 ms of the last probe return at once, and a closed window is skipped without being
 * counted.
 */
#include "tests/uidriver/window_probe.h"

namespace {

constexpr DWORD kEveryMs = 100;
constexpr UINT kAnswerWithinMs = 1000;

}  // namespace

void WindowProbe::Look() {
    const DWORD now = GetTickCount();
    if (looks_ > 0 && now - last_ < kEveryMs) {
        return;
    }
    if (IsWindow(window_) == FALSE) {
        return;  // closed: nothing left to answer
    }
    last_ = now;
    ++looks_;
    DWORD_PTR result = 0;
    const bool answered =
        SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerWithinMs, &result) != 0;
    const DWORD took = GetTickCount() - now;
    slowest_ms_ = took > slowest_ms_ ? took : slowest_ms_;
    unanswered_ += answered ? 0 : 1;
    unanswered_in_a_row_ = answered ? 0 : unanswered_in_a_row_ + 1;
}

// The station's watches of a line, on the port layer's own read time-outs: a one-byte read
// returns within 102 ms, a longer one within 500 ms, so stop requests are seen in time.
#include "station/board_arrival.h"

#include <cstdint>

namespace {

constexpr uint8_t kFirstPrompt = '5';
constexpr uint32_t kDrainBytes = 200;

}  // namespace

LineWatch AwaitFirstPrompt(PortHandle port, const StopAsked& stop) {
    for (;;) {
        if (stop()) {
            return LineWatch::Stopped;
        }
        uint8_t byte = 0;
        if (ReadPort(port, &byte, 1) == 1 && byte == kFirstPrompt) {
            UnreadPort(port, &byte, 1);
            return LineWatch::Seen;
        }
        if (PortDeviceGone(port)) {
            return LineWatch::DeviceGone;
        }
    }
}

LineWatch AwaitQuietLine(PortHandle port, std::chrono::milliseconds quiet, const StopAsked& stop) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastByte = Clock::now();
    for (;;) {
        if (stop()) {
            return LineWatch::Stopped;
        }
        uint8_t bytes[kDrainBytes];
        if (ReadPort(port, bytes, kDrainBytes) > 0) {
            lastByte = Clock::now();
        } else if (PortDeviceGone(port)) {
            return LineWatch::DeviceGone;
        } else if (Clock::now() - lastByte >= quiet) {
            return LineWatch::Seen;
        }
    }
}

// A station's watches of a line on a pseudo-terminal: the board's first prompt, put back for
// the run, and a line quiet long enough to arm again.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "station/board_arrival.h"
#include "tests/serial/pty_pair.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class LineWatchTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        port_ = OpenComPort(pty_.slave_path().c_str());
        ASSERT_NE(port_, kInvalidPortHandle);
        ASSERT_TRUE(ConfigureComPort(port_));
    }
    void TearDown() override { ClosePort(port_); }

    std::string Read(uint32_t count) {
        std::string bytes(count, '\0');
        bytes.resize(ReadPort(port_, &bytes[0], count));
        return bytes;
    }

    PtyPair pty_;
    PortHandle port_ = kInvalidPortHandle;
    const StopAsked never_ = [] { return false; };
};

TEST_F(LineWatchTest, FirstPromptAfterABannerIsLeftForTheRun) {
    pty_.SendFromMaster(
        "BOOT v2\r\n\x01"
        "5R");
    EXPECT_EQ(AwaitFirstPrompt(port_, never_), LineWatch::Seen);
    EXPECT_EQ(Read(1), "5");
    EXPECT_EQ(Read(1), "R");
}

TEST_F(LineWatchTest, StopAndPulledAdapterEndTheWaitForABoard) {
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    const Clock::time_point started = Clock::now();
    EXPECT_EQ(AwaitFirstPrompt(port_, [&] { return stop.load(); }), LineWatch::Stopped);
    stopper.join();
    EXPECT_LT(Clock::now() - started, 2s);

    pty_.HangUp();
    EXPECT_EQ(AwaitFirstPrompt(port_, never_), LineWatch::DeviceGone);
    EXPECT_EQ(AwaitQuietLine(port_, 2s, never_), LineWatch::DeviceGone);
}

// A repaired board that keeps talking, prompts included, holds the slot off; once it has
// been quiet long enough the line counts as calm.
TEST_F(LineWatchTest, QuietLineWaitsOutATalkingBoard) {
    std::thread board([this] {
        for (int i = 0; i < 6; ++i) {
            pty_.SendFromMaster("5 hello\r\n");
            std::this_thread::sleep_for(250ms);
        }
    });
    const Clock::time_point started = Clock::now();
    EXPECT_EQ(AwaitQuietLine(port_, 700ms, never_), LineWatch::Seen);
    const auto took = Clock::now() - started;
    board.join();
    EXPECT_GE(took, 1250ms + 700ms - 50ms);
    EXPECT_LT(took, 10s);
    EXPECT_EQ(Read(1), "");
}

}  // namespace

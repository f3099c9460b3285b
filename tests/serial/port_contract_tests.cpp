// What the boot exchange relies on from an open port, on any platform: the read time-outs,
// the exclusive open, no byte lost or changed.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "serial/serial_port.h"
#include "tests/serial/test_line.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string AllByteValues() {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Late enough for the machine's scheduler to let a reader be waiting first.
constexpr int kSendDelayMs = 50;
// Room for a busy, shared machine; the lower bounds are kept close.
constexpr double kLateMs = 150;
// Clock granularity of the platform's time-outs.
constexpr double kEarlyMs = 2;

class PortOnLine : public testing::Test {
protected:
    void SetUp() override {
        bool skip = false;
        std::string why;
        line_ = OpenTestLine(&skip, &why);
        if (!line_) {
            if (skip) {
                GTEST_SKIP() << why;
            }
            FAIL() << why;
        }
        port_ = OpenComPort(line_->NearName().c_str());
        ASSERT_NE(port_, kInvalidPortHandle) << line_->NearName();
    }

    void TearDown() override {
        if (port_ != kInvalidPortHandle) {
            ClosePort(port_);
        }
    }

    std::string Read(uint32_t count) {
        std::string buffer(count, '\0');
        buffer.resize(ReadPort(port_, &buffer[0], count));
        return buffer;
    }

    std::unique_ptr<TestLine> line_;
    PortHandle port_ = kInvalidPortHandle;
};

TEST_F(PortOnLine, ReadOnSilentLineEndsAtTotalTimeout) {
    ASSERT_TRUE(ConfigureComPort(port_));
    struct Case {
        uint32_t count;
        double total_ms;
    };
    for (const Case& c : {Case{1, 102}, Case{200, 500}}) {
        const Clock::time_point start = Clock::now();
        const std::string got = Read(c.count);
        const double elapsed = MsBetween(start, Clock::now());
        EXPECT_EQ(got, "") << "count " << c.count;
        EXPECT_GE(elapsed, c.total_ms - kEarlyMs) << "count " << c.count;
        EXPECT_LE(elapsed, c.total_ms + kLateMs) << "count " << c.count;
    }
}

// The gap timer starts with the first byte: a burst that comes well after the read began
// is still received, and the read ends about 5 ms after the burst's last byte, when the
// board pauses; what comes after the pause is the next read's.
TEST_F(PortOnLine, BoardsPauseEndsReadFiveMsAfterTheLastByte) {
    ASSERT_TRUE(ConfigureComPort(port_));
    const std::string burst = "0123456789abcdefghijABCDEFGHIJ";
    const std::string after_pause = "after the pause";
    constexpr int kPauseMs = 100;
    Clock::time_point sent_at;
    std::thread board([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kSendDelayMs));
        sent_at = Clock::now();
        line_->SendFromFar(burst);
        std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
        line_->SendFromFar(after_pause);
    });
    const std::string got = Read(200);
    const Clock::time_point returned_at = Clock::now();
    const std::string next = Read(200);
    board.join();
    EXPECT_EQ(got, burst);
    EXPECT_GE(MsBetween(sent_at, returned_at), 5 - kEarlyMs);
    EXPECT_LE(MsBetween(sent_at, returned_at), 5 + kLateMs);
    EXPECT_EQ(next, after_pause);
}

TEST_F(PortOnLine, ReadEndsAtItsCountAndKeepsTheRest) {
    ASSERT_TRUE(ConfigureComPort(port_));
    line_->SendFromFar("0123456789abcdefghijABCDEFGHIJ");
    EXPECT_EQ(Read(10), "0123456789");
    EXPECT_EQ(Read(200), "abcdefghijABCDEFGHIJ");
}

// The board may start talking between the open and the first read: neither the open nor
// ConfigureComPort may drop, change or echo those bytes.
TEST_F(PortOnLine, BytesSentBeforeConfigureAreTheFirstRead) {
    const std::string early = "\r\n\x03\x11\x13\x7f" + AllByteValues() + "\r\x04";
    line_->SendFromFar(early);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSendDelayMs));
    ASSERT_TRUE(ConfigureComPort(port_));
    EXPECT_EQ(Read(1024), early);
    EXPECT_EQ(line_->ReceiveAtFar(1, kSendDelayMs), "") << "echoed to the board";
}

TEST_F(PortOnLine, EveryByteValuePassesUnchangedBothWays) {
    ASSERT_TRUE(ConfigureComPort(port_));
    const std::string bytes = AllByteValues() + "\r\n\r\x11\x13\x7f";

    line_->SendFromFar(bytes);
    EXPECT_EQ(Read(1024), bytes);

    EXPECT_EQ(WritePort(port_, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    EXPECT_EQ(line_->ReceiveAtFar(bytes.size(), 2000), bytes);
    EXPECT_EQ(line_->ReceiveAtFar(1, kSendDelayMs), "");
}

// A station reads a board's first prompt itself and puts it back before a run reads the port:
// the run's first read gives it at once, then what the line brings; a closed handle keeps
// nothing of it.
TEST_F(PortOnLine, PutBackBytesComeFirstAndGoWithTheHandle) {
    ASSERT_TRUE(ConfigureComPort(port_));
    line_->SendFromFar("R");
    std::this_thread::sleep_for(std::chrono::milliseconds(kSendDelayMs));
    UnreadPort(port_, "55", 2);

    const Clock::time_point asked_at = Clock::now();
    EXPECT_EQ(Read(1), "5");
    EXPECT_EQ(Read(200), "5") << "put-back bytes end a read at once";
    EXPECT_LE(MsBetween(asked_at, Clock::now()), kLateMs);
    EXPECT_EQ(Read(1), "R");

    UnreadPort(port_, "5", 1);
    ClosePort(port_);
    port_ = OpenComPort(line_->NearName().c_str());
    ASSERT_NE(port_, kInvalidPortHandle);
    ASSERT_TRUE(ConfigureComPort(port_));
    EXPECT_EQ(Read(1), "");
}

TEST_F(PortOnLine, OpenPortDoesNotOpenTwice) {
    if (!line_->WhyNoExclusiveOpen().empty()) {
        GTEST_SKIP() << line_->WhyNoExclusiveOpen();
    }
    const PortHandle second = OpenComPort(line_->NearName().c_str());
    EXPECT_EQ(second, kInvalidPortHandle);
    if (second != kInvalidPortHandle) {
        ClosePort(second);
    }
    ClosePort(port_);
    port_ = OpenComPort(line_->NearName().c_str());
    EXPECT_NE(port_, kInvalidPortHandle) << "a closed port opens again";
}

}  // namespace

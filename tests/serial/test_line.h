// The serial line that the port tests run on: the near end is opened with OpenComPort by
// its name, the far end plays the board. A pseudo-terminal pair on Linux; two COM ports
// joined by a null-modem link on Windows.
#pragma once

#include <memory>
#include <string>

class TestLine {
public:
    virtual ~TestLine() = default;
    virtual const std::string& NearName() const = 0;
    virtual void SendFromFar(const std::string& bytes) = 0;
    // What has reached the far end within timeout_ms, up to count bytes.
    virtual std::string ReceiveAtFar(size_t count, int timeout_ms) = 0;
    // Why this line cannot show that a second open of the near end is refused; empty when
    // it can.
    virtual std::string WhyNoExclusiveOpen() const { return std::string(); }
};

// This platform's line. Null when there is none: *why says what is missing and *skip whether
// the test is to be skipped (no line set up for this run) rather than failed.
std::unique_ptr<TestLine> OpenTestLine(bool* skip, std::string* why);

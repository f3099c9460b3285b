// The host's end of the line in boardsim's tests: the pseudo-terminal's slave opened raw
// with plain termios, and a host that answers the board's prompts from a table.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

class HostPort {
public:
    static constexpr int kTimeout = -1;
    static constexpr int kHungUp = -2;

    HostPort() = default;
    HostPort(const HostPort&) = delete;
    HostPort& operator=(const HostPort&) = delete;
    ~HostPort() { Close(); }

    bool Open(const std::string& path);
    void Close();
    // One byte, kTimeout, or kHungUp once the board has closed its end.
    int ReadByte(std::chrono::milliseconds limit);
    // What arrives until nothing more comes for `quiet`.
    Bytes ReadUntilQuiet(std::chrono::milliseconds quiet);
    // In writes of at most 100 bytes, as the repair tool sends segments; false on failure.
    bool Write(const Bytes& bytes);

private:
    int fd_ = -1;
};

// What the host sends after each of the nine prompts.
using HostAnswers = std::array<Bytes, 9>;

HostAnswers CorrectAnswers(const std::array<Bytes, 3>& segments);
Bytes LittleEndian32(uint32_t value);

struct HostPlay {
    int prompts_answered = 0;
    Bytes bytes_before_first_prompt;  // what the board sent ahead of the first '5'
    int stop = 0;                     // how the first missing prompt failed: kTimeout, kHungUp,
                                      // or another byte
};

// Answers the prompts 5 5 R X o t t Z O in order, up to prompt `last`, each within
// `prompt_limit`; after 'X' it first waits `operator_pause`.
HostPlay PlayHost(HostPort& port, const HostAnswers& answers, int last,
                  std::chrono::milliseconds prompt_limit,
                  std::chrono::milliseconds operator_pause = std::chrono::milliseconds(0));

/*
 * Plays the host's side of a serial exchange with a simulated board over a raw terminal device.
 * HostPort owns one descriptor: Open must succeed before ReadByte, ReadUntilQuiet or Write are
 * used, and Close or the destructor releases it. CorrectAnswers builds the nine replies. PlayHost
 * walks the prompt sequence in kPrompts, reading each expected byte from the port and writing the
 * matching reply. It stops at the first prompt that times out, hangs up or arrives as a different
 * byte.
 */
#include "tests/boardsim/test_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace {

// One character per prompt; PlayHost looks up prompt n at index n-1, so the nine characters pair
// with the nine entries of HostAnswers.
constexpr char kPrompts[] = "55RXottZO";
// Prompt number 4 is 'X', the only one whose answer waits for operator_pause.
constexpr int kPromptWithOperator = 4;

}  // namespace

bool HostPort::Open(const std::string& path) {
    // fd_ is kept even when the termios calls below fail, so Close or the destructor still closes
    // it.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios settings;
    if (fd_ < 0 || tcgetattr(fd_, &settings) != 0) {
        return false;
    }
    // Raw mode with VMIN 1 and VTIME 0 makes each read return as soon as one byte is there, which
    // ReadByte relies on after poll reports input.
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return tcsetattr(fd_, TCSANOW, &settings) == 0;
}

void HostPort::Close() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

int HostPort::ReadByte(std::chrono::milliseconds limit) {
    struct pollfd port = {fd_, POLLIN, 0};
    // A result of 0 means nothing arrived within limit; a negative result, including an
    // interrupted wait, is treated as a hang-up.
    int ready = poll(&port, 1, static_cast<int>(limit.count()));
    if (ready == 0) {
        return kTimeout;
    }
    uint8_t byte = 0;
    // A wake-up without POLLIN, such as only POLLHUP after the board closes its end, or a read
    // that gets no byte, also reports kHungUp.
    if (ready < 0 || (port.revents & POLLIN) == 0 || read(fd_, &byte, 1) != 1) {
        return kHungUp;
    }
    // Bytes come back as 0..255, so they never collide with the negative codes.
    return byte;
}

Bytes HostPort::ReadUntilQuiet(std::chrono::milliseconds quiet) {
    Bytes bytes;
    // Ends at the first negative result, so a timeout and a hang-up both end the collection and
    // are not told apart.
    for (int byte = ReadByte(quiet); byte >= 0; byte = ReadByte(quiet)) {
        bytes.push_back(static_cast<uint8_t>(byte));
    }
    return bytes;
}

bool HostPort::Write(const Bytes& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        // Example: 250 bytes go out as 100, 100 and 50; a short write advances done only by what
        // was taken. Empty input returns true without writing.
        size_t piece = std::min<size_t>(100, bytes.size() - done);
        ssize_t written = write(fd_, bytes.data() + done, piece);
        // Interrupted writes are retried; a write of 0 bytes counts as failure, so the loop cannot
        // spin.
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

Bytes LittleEndian32(uint32_t value) {
    // Least significant byte first: 0x80000004 gives 04 00 00 80.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

HostAnswers CorrectAnswers(const std::array<Bytes, 3>& segments) {
    // A header is the command's characters without a terminator, then the address and the
    // segment's size, 4 bytes each, little-endian; "p" with a 100000-byte segment gives p, 04 00
    // 00 80, A0 86 01 00.
    auto header = [](const char* command, uint32_t address, const Bytes& segment) {
        Bytes bytes(command, command + std::char_traits<char>::length(command));
        for (const Bytes& field :
             {LittleEndian32(address), LittleEndian32(static_cast<uint32_t>(segment.size()))}) {
            bytes.insert(bytes.end(), field.begin(), field.end());
        }
        return bytes;
    };
    // The loader answer has no command characters, so its header is just the 8 bytes of address 0
    // and size, followed by segment 0 itself.
    Bytes loader = header("", 0, segments[0]);
    loader.insert(loader.end(), segments[0].begin(), segments[0].end());
    // In prompt order: '5' gets 'A', '5' gets "U3", 'R' the loader, 'X' the "p" header, 'o'
    // segment 1, 't' nothing, 't' the "Fill" header, 'Z' segment 2, 'O' nothing; an empty answer
    // writes nothing and succeeds.
    return {Bytes{'A'},
            Bytes{'U', '3'},
            loader,
            header("p", 0x80000004, segments[1]),
            segments[1],
            Bytes{},
            header("Fill", 0x80000004, segments[2]),
            segments[2],
            Bytes{}};
}

HostPlay PlayHost(HostPort& port, const HostAnswers& answers, int last,
                  std::chrono::milliseconds prompt_limit,
                  std::chrono::milliseconds operator_pause) {
    HostPlay play;
    for (int number = 1; number <= last; ++number) {
        uint8_t prompt = static_cast<uint8_t>(kPrompts[number - 1]);
        // prompt_limit bounds the wait for each byte, not for the whole prompt.
        int byte = port.ReadByte(prompt_limit);
        // Like the repair tool, the host drops whatever comes before the first '5'.
        while (number == 1 && byte >= 0 && byte != prompt) {
            // Each skipped byte starts a fresh prompt_limit wait; after the first prompt no stray
            // byte is tolerated.
            play.bytes_before_first_prompt.push_back(static_cast<uint8_t>(byte));
            byte = port.ReadByte(prompt_limit);
        }
        // stop holds the mismatching byte itself, or kTimeout or kHungUp from ReadByte.
        if (byte != prompt) {
            play.stop = byte;
            return play;
        }
        if (number == kPromptWithOperator) {
            std::this_thread::sleep_for(operator_pause);
        }
        if (!port.Write(answers[number - 1])) {
            play.stop = HostPort::kHungUp;
            return play;
        }
        // Counted only after the answer was fully written.
        play.prompts_answered = number;
    }
    return play;
}

// Decoding the exchange fuzzer's input into the board's bursts and silences.
#include "tests/fuzz/board_input.h"

#include "flash/boot_exchange.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/scripted_port.h"

namespace {

// Any other byte after kEscape is a code: kEscape again is a literal 0xFF, codes from
// kFirstRepeatCode up ask for a repeat and the rest for silences.
constexpr uint8_t kEscape = 0xFF;
// A repeat code n asks for (n - 0x7F) * kRepeatUnit bytes: 0x80 gives 1024, 0xFE gives 127 * 1024
// = 130048.
constexpr uint8_t kFirstRepeatCode = 0x80;
constexpr size_t kRepeatUnit = 1024;

// No run reads more: wait 1 drops fewer than kFirstWaitDropLimit bytes, each later wait
// takes one, the identification text 200; and no run reads silence more than 501 times.
constexpr size_t kMaxStreamBytes = 1 << 17;
// Full comes only past this count, and one escape adds at most 127 silences, so the steps stay
// bounded well above the 501 silent reads a run can make.
constexpr size_t kMaxSilentReads = 1024;
// Keeps the byte cap above what a run reads, so cutting the stream cannot change how a run ends.
static_assert(kFirstWaitDropLimit + 8 + 200 < kMaxStreamBytes, "the cut must be unreachable");

// Collects bytes into the current burst, then appends each finished burst, and one empty string
// per silent read, to the caller's steps, which must outlive it.
class StreamBuilder {
public:
    explicit StreamBuilder(std::vector<std::string>& steps) : steps_(steps) {}

    bool Full() const { return bytes_ >= kMaxStreamBytes || silences_ > kMaxSilentReads; }

    void Send(char byte) {
        burst_ += byte;
        ++bytes_;
    }

    // Replays the burst as it stood on entry, cyclically: "ab" with count 3 becomes "ababa". An
    // empty burst, as right after a silence, repeats nothing, and the loop stops once Full.
    void Repeat(size_t count) {
        const size_t period = burst_.size();
        for (size_t i = 0; period > 0 && i < count && !Full(); ++i) {
            Send(burst_[i % period]);
        }
    }

    // Only a non-empty burst becomes a step, so 0xFF 0x00 with nothing pending adds nothing.
    void EndBurst() {
        if (!burst_.empty()) {
            steps_.push_back(burst_);
            burst_.clear();
        }
    }

    // Ends the burst first, so its bytes arrive as a read before the silences; a count of 0 is
    // only that break.
    void Silence(size_t reads) {
        EndBurst();
        steps_.insert(steps_.end(), reads, std::string());
        silences_ += reads;
    }

private:
    std::vector<std::string>& steps_;
    std::string burst_;
    size_t bytes_ = 0;
    size_t silences_ = 0;
};

}  // namespace

// Empty input reads as header 0: all three sizes are kFuzzSegmentSizes[0] and both flags are off.
// Header 0x1B gives sizes 250, 100 and 37 from bit pairs 3, 2 and 1.
BoardInput DecodeBoardInput(const uint8_t* data, size_t size) {
    BoardInput input;
    const uint8_t header = size > 0 ? data[0] : 0;
    for (int k = 0; k < kSegmentCount; ++k) {
        input.sizes[k] = kFuzzSegmentSizes[(header >> (2 * k)) & 3];
    }
    input.outwaitWorker = (header & 0x40) != 0;
    input.deviceGoneAtEnd = (header & 0x80) != 0;

    StreamBuilder stream(input.steps);
    // Input left once the stream is Full is dropped unread.
    for (size_t i = 1; i < size && !stream.Full(); ++i) {
        if (data[i] != kEscape) {
            stream.Send(static_cast<char>(data[i]));
            continue;
        }
        if (++i == size) {
            break;
        }
        const uint8_t code = data[i];
        if (code == kEscape) {
            stream.Send(static_cast<char>(kEscape));
        } else if (code >= kFirstRepeatCode) {
            stream.Repeat((code - kFirstRepeatCode + 1) * kRepeatUnit);
        } else {
            stream.Silence(code);
        }
    }
    // Flushes the bytes after the last escape, which would otherwise never become a step.
    stream.EndBurst();
    return input;
}

// Keeps the steps' order; each empty step becomes one silent read.
void ScriptBoard(const BoardInput& input, ScriptedPort& port) {
    for (const std::string& step : input.steps) {
        if (step.empty()) {
            port.AddEmptyRead();
        } else {
            port.AddBytes(step);
        }
    }
    port.GoneAtEnd(input.deviceGoneAtEnd);
}

// Byte i is (7i + 89k + 1) mod 256, so segment 1 starts 90, 97, 104.
std::string FuzzSegmentBytes(int k, int32_t size) {
    std::string bytes;
    for (int32_t i = 0; i < size; ++i) {
        bytes += static_cast<char>((i * 7 + k * 89 + 1) & 0xFF);
    }
    return bytes;
}

// Each segment is its 1-based number and its size as little-endian words, then its bytes; sizes 0,
// 37 and 0 make 8 + 45 + 8 = 61 bytes.
std::string FuzzImageFile(const BoardInput& input) {
    std::string file;
    for (int k = 0; k < kSegmentCount; ++k) {
        file += LittleEndian(static_cast<uint32_t>(k + 1)) +
                LittleEndian(static_cast<uint32_t>(input.sizes[k])) +
                FuzzSegmentBytes(k, input.sizes[k]);
    }
    return file;
}

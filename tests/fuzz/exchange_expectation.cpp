// The board's side of the rules: each wait reads single bytes until its prompt comes; wait 1
// drops other bytes, the later waits fail on them with a description of what the board sent;
// a wait gives up at its last empty read; the host answers each accepted prompt.
#include "tests/fuzz/exchange_expectation.h"

#include "flash/boot_exchange.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/scripted_port.h"

namespace {

constexpr int kFirstWaitBudget = 100;
constexpr uint32_t kFirstWaitPause = 1;
constexpr int kWaitBudget = 50;
constexpr uint32_t kWaitPause = 10;
constexpr uint32_t kPauseBeforeSuccess = 100;
constexpr uint32_t kIdTextLength = 200;
constexpr uint32_t kMainImageAddress = 0x80000004u;

enum class WaitEnd { Prompt, Timeout, OtherByte };

// Reads after an unexpected byte as the host does, and words what came.
std::string DescribeUnexpected(ScriptedPort& board, uint8_t unexpected) {
    std::string text(1, static_cast<char>(unexpected));
    char rest[kIdTextLength];
    text.append(rest, board.Read(rest, kIdTextLength));
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 0x20) {
            return "Error Reading byte < 20 '" + std::to_string(byte) +
                   "' i = " + std::to_string(i) + "\r\n";
        }
    }
    return "Error BootID receive = '" + text + "'\r\n";
}

WaitEnd Wait(ScriptedPort& board, int wait, ExpectedExchange& expected) {
    const bool first = wait == 0;
    int budget = first ? kFirstWaitBudget : kWaitBudget;
    uint32_t dropped = 0;
    for (;;) {
        uint8_t byte = 0;
        if (board.Read(&byte, 1) == 0) {
            if (--budget == 0) {
                return WaitEnd::Timeout;
            }
            expected.pauseMilliseconds += first ? kFirstWaitPause : kWaitPause;
        } else if (byte == static_cast<uint8_t>(kBoardPrompts[wait])) {
            return WaitEnd::Prompt;
        } else if (!first) {
            expected.errorText = DescribeUnexpected(board, byte);
            return WaitEnd::OtherByte;
        } else if (++dropped == kFirstWaitDropLimit) {
            return WaitEnd::Timeout;
        }
    }
}

void AddSegment(std::vector<std::string>& writes, const BoardInput& input, int k) {
    const std::string bytes = FuzzSegmentBytes(k, input.sizes[k]);
    for (size_t offset = 0; offset < bytes.size(); offset += 100) {
        writes.push_back(bytes.substr(offset, 100));
    }
}

std::string Size(const BoardInput& input, int k) {
    return LittleEndian(static_cast<uint32_t>(input.sizes[k]));
}

}  // namespace

ExpectedExchange ExpectExchange(const BoardInput& input) {
    ScriptedPort board;
    ScriptBoard(input, board);
    ExpectedExchange expected;
    for (int wait = 0; wait < kPromptCount; ++wait) {
        const WaitEnd end = Wait(board, wait, expected);
        if (end != WaitEnd::Prompt) {
            if (end == WaitEnd::Timeout) {
                expected.errorText = "Timeout error\r\n";
            }
            break;
        }
        ++expected.promptsAccepted;
    }
    if (expected.Succeeds()) {
        expected.pauseMilliseconds += kPauseBeforeSuccess;
    }
    expected.reads = board.Reads();
    expected.emptyReads = board.EmptyReads();
    expected.deviceGone = !expected.Succeeds() && board.DeviceGone();
    return expected;
}

std::vector<std::string> ExpectedWrites(const BoardInput& input, int promptsAccepted) {
    std::vector<std::string> writes;
    for (int prompt = 0; prompt < promptsAccepted; ++prompt) {
        switch (prompt) {
            case 0:  // the first '5'
                writes.push_back("A");
                break;
            case 1:  // the second '5'
                writes.push_back("U3");
                break;
            case 2:  // 'R': segment 1 to address 0
                writes.insert(writes.end(), {LittleEndian(0), Size(input, 0)});
                AddSegment(writes, input, 0);
                break;
            case 3:  // 'X', and the key prompt answered
                writes.insert(writes.end(), {"p", LittleEndian(kMainImageAddress), Size(input, 1)});
                break;
            case 4:  // 'o'
                AddSegment(writes, input, 1);
                break;
            case 6:  // the second 't'
                writes.insert(writes.end(),
                              {"Fill", LittleEndian(kMainImageAddress), Size(input, 2)});
                break;
            case 7:  // 'Z'
                AddSegment(writes, input, 2);
                break;
            default:  // the first 't' and 'O' are answered with nothing
                break;
        }
    }
    return writes;
}

std::string ExpectedTranscript(const BoardInput& input, int promptsAccepted) {
    const std::string full = FullTranscript(input.sizes[0], input.sizes[1], input.sizes[2]);
    size_t end = 0;
    for (int prompt = 0; prompt <= promptsAccepted && end != std::string::npos; ++prompt) {
        end = full.find("Found '", prompt == 0 ? 0 : end + 1);
    }
    return full.substr(0, end);
}

int32_t ExpectedStage(int promptsAccepted) {
    // The stage moves on at 'X', after segment 2 ('o') and after segment 3 ('Z').
    return (promptsAccepted >= 4) + (promptsAccepted >= 5) + (promptsAccepted >= 8);
}

// The boot exchange against a scripted board: bytes and write boundaries on the wire, the
// transcript, the failure texts, the counters and the order of the events.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "flash/boot_exchange.h"
#include "flash/flash_state.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/scripted_port.h"

namespace {

std::string SegmentBytes(int32_t size, int seed) {
    std::string bytes;
    for (int32_t i = 0; i < size; ++i) {
        bytes += static_cast<char>((i * 7 + seed * 31) & 0xFF);
    }
    return bytes;
}

class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedPort::Instance().Reset();
        ScriptedPort::Instance().WatchState(&state_);
        ASSERT_TRUE(state_.StateLock.Initialize());
        for (EventHandle* event : Events()) {
            *event = CreateAutoResetEvent();
            ASSERT_NE(*event, nullptr);
        }
        state_.m_hPort = OpenComPort("scripted");
    }

    void TearDown() override {
        for (EventHandle* event : Events()) {
            CloseEvent(*event);
        }
        state_.StateLock.Delete();
        FreeSegments(state_);
        ScriptedPort::Instance().WatchState(nullptr);
    }

    std::vector<EventHandle*> Events() {
        return {&state_.EvProgress,   &state_.EvSuccess,      &state_.EvFailure,
                &state_.EvTranscript, &state_.EvPowerKeyDone, &state_.EvPowerKeyAsk};
    }

    void LoadSegments(int32_t s1, int32_t s2, int32_t s3) {
        const int32_t sizes[] = {s1, s2, s3};
        for (int k = 0; k < kSegmentCount; ++k) {
            const std::string bytes = SegmentBytes(sizes[k], k + 1);
            ImageSegment& segment = state_.Segments[k];
            segment.size = sizes[k];
            segment.buffer = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
            std::copy(bytes.begin(), bytes.end(), segment.buffer);
        }
    }

    // Each prompt as a read of its own, as a board sends them one at a time.
    static void ScriptPrompts(const std::string& prompts) {
        for (char prompt : prompts) {
            ScriptedPort::Instance().AddBytes(std::string(1, prompt));
        }
    }

    // The operator's answer is already there, so the exchange runs on the test's thread.
    void RunWithKeyAnswered() {
        SetEventSignal(state_.EvPowerKeyDone);
        RunBootExchange(state_);
    }

    // True when the event is signalled now; consumes it.
    bool IsSignalled(EventHandle event) {
        EventHandle probe = CreateAutoResetEvent();
        SetEventSignal(probe);
        const EventHandle both[] = {event, probe};
        const uint32_t index = WaitForAnyEvent(both, 2);
        CloseEvent(probe);
        return index == 0;
    }

    FlashState state_;
};

TEST_F(ExchangeTest, CompleteRunWritesTheProtocolAndLeavesTheWholeTranscript) {
    LoadSegments(1234, 0, 250);
    ScriptPrompts(kBoardPrompts);
    RunWithKeyAnswered();

    EXPECT_EQ(state_.Transcript, FullTranscript(1234, 0, 250));
    const std::string expected =
        "A"
        "U3" +
        LittleEndian(0) + LittleEndian(1234) + SegmentBytes(1234, 1) + "p" +
        LittleEndian(0x80000004) + LittleEndian(0) + "Fill" + LittleEndian(0x80000004) +
        LittleEndian(250) + SegmentBytes(250, 3);
    EXPECT_EQ(ScriptedPort::Instance().WrittenBytes(), expected);
    EXPECT_EQ(LittleEndian(0x80000004), std::string("\x04\x00\x00\x80", 4));
    EXPECT_EQ(LittleEndian(1234), std::string("\xD2\x04\x00\x00", 4));
    EXPECT_TRUE(IsSignalled(state_.EvSuccess));
    EXPECT_FALSE(IsSignalled(state_.EvFailure));
    EXPECT_EQ(state_.StageCount, 3);
    EXPECT_EQ(ScriptedPort::Instance().EmptyReads(), 0);
}

struct SegmentCase {
    int32_t size;
    std::vector<size_t> chunkWrites;  // the write sizes that carry the segment
};

class SegmentWritesTest : public ExchangeTest, public ::testing::WithParamInterface<SegmentCase> {};

// Segment 2 is sent alone after "p", its address and size: its writes are the ones after
// the first 8 writes ('A', 'U3', address, size, segment 1 of size 0, 'p', address, size).
TEST_P(SegmentWritesTest, SegmentGoesInHundredByteChunksAndOneShorterWrite) {
    const SegmentCase& param = GetParam();
    LoadSegments(0, param.size, 0);
    ScriptPrompts(kBoardPrompts);
    RunWithKeyAnswered();

    const std::vector<WrittenBlock>& writes = ScriptedPort::Instance().Writes();
    const size_t first = 7;
    ASSERT_GE(writes.size(), first + param.chunkWrites.size());
    EXPECT_EQ(writes[first - 1].bytes, LittleEndian(param.size));
    std::string sent;
    for (size_t i = 0; i < param.chunkWrites.size(); ++i) {
        const WrittenBlock& block = writes[first + i];
        EXPECT_EQ(block.bytes.size(), param.chunkWrites[i]) << "write " << i;
        EXPECT_EQ(block.chunkTotal, param.size / 100);
        // ChunkCount counts the full chunks written before this write; the last piece
        // moves no counter.
        EXPECT_EQ(block.chunkCount, static_cast<int32_t>(std::min<size_t>(i, param.size / 100)));
        EXPECT_EQ(block.stageCount, 1);
        sent += block.bytes;
    }
    EXPECT_EQ(sent, SegmentBytes(param.size, 2));
    EXPECT_EQ(writes[first + param.chunkWrites.size()].bytes, "Fill");
    EXPECT_EQ(writes[first + param.chunkWrites.size()].stageCount, 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SegmentWritesTest,
                         ::testing::Values(SegmentCase{0, {}}, SegmentCase{37, {37}},
                                           SegmentCase{250, {100, 100, 50}},
                                           SegmentCase{300, {100, 100, 100}}));

struct FailureCase {
    const char* name;
    std::string script;       // the prompts and answers the board gives, then silence
    std::string errorText;    // ErrorText afterwards
    std::string lastWritten;  // the last bytes the host wrote before giving up
    int emptyReads;           // reads that came back empty, the identification read too
    std::string transcriptEnd;
};

class ExchangeFailureTest : public ExchangeTest,
                            public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExchangeFailureTest, EndsWithItsReasonAndWritesNothingMore) {
    const FailureCase& param = GetParam();
    LoadSegments(10, 20, 30);
    ScriptedPort::Instance().AddBytes(param.script);
    RunWithKeyAnswered();

    EXPECT_EQ(state_.ErrorText, param.errorText);
    EXPECT_TRUE(IsSignalled(state_.EvFailure));
    EXPECT_FALSE(IsSignalled(state_.EvSuccess));
    const std::vector<WrittenBlock>& writes = ScriptedPort::Instance().Writes();
    const std::string last = writes.empty() ? std::string() : writes.back().bytes;
    EXPECT_EQ(last, param.lastWritten);
    EXPECT_EQ(ScriptedPort::Instance().EmptyReads(), param.emptyReads);
    // The byte that failed gets no "Found" line: the transcript ends with what came before.
    const std::string transcript = state_.Transcript;
    ASSERT_GE(transcript.size(), param.transcriptEnd.size());
    EXPECT_EQ(transcript.substr(transcript.size() - param.transcriptEnd.size()),
              param.transcriptEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExchangeFailureTest,
    ::testing::Values(
        FailureCase{"SilenceBeforeFirstPrompt", "", "Timeout error\r\n", "", 100, ""},
        FailureCase{"SilenceAfterA", "5", "Timeout error\r\n", "A", 50, "Sending 'A'\r\n"},
        FailureCase{"SilenceAfterSegmentTwo", "55RXo", "Timeout error\r\n", SegmentBytes(20, 2), 50,
                    "Found 'o'\r\n"},
        FailureCase{"IdentificationText", "55RQWERTY", "Error BootID receive = 'QWERTY'\r\n",
                    SegmentBytes(10, 1), 0, "Sending First Loader\r\n"},
        FailureCase{"ControlByteInsideText", "55ABCDE\rFG",
                    "Error Reading byte < 20 '13' i = 5\r\n", "U3", 0, "Sending 'U3'\r\n"},
        FailureCase{"ControlByteFirst", "5\n", "Error Reading byte < 20 '10' i = 0\r\n", "A", 1,
                    "Sending 'A'\r\n"},
        FailureCase{"ThirdFive", "555", "Error BootID receive = '5'\r\n", "U3", 1,
                    "Sending 'U3'\r\n"},
        FailureCase{"ThirdT", "55RXottt", "Error BootID receive = 't'\r\n", LittleEndian(30), 1,
                    "Sending size = 30\r\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(ExchangeTest, NoiseBeforeTheFirstPromptIsDroppedWithoutSpendingTheBudget) {
    LoadSegments(0, 0, 0);
    ScriptedPort::Instance().AddBytes("BOOT ROM v1\r\n\x00\xFF");
    ScriptPrompts(kBoardPrompts);
    RunWithKeyAnswered();

    EXPECT_EQ(state_.Transcript, FullTranscript(0, 0, 0));
    EXPECT_EQ(ScriptedPort::Instance().EmptyReads(), 0);
    EXPECT_TRUE(IsSignalled(state_.EvSuccess));
}

TEST_F(ExchangeTest, EndlessNoiseBeforeTheFirstPromptEndsLikeATimeOut) {
    LoadSegments(0, 0, 0);
    ScriptedPort::Instance().AddBytes(std::string(200000, 'x'));
    RunWithKeyAnswered();

    EXPECT_EQ(state_.ErrorText, std::string("Timeout error\r\n"));
    EXPECT_TRUE(ScriptedPort::Instance().Writes().empty());
    EXPECT_GT(ScriptedPort::Instance().ReadsLeft(), 0u);
}

TEST_F(ExchangeTest, FailureReplacesTheEarlierReason) {
    LoadSegments(0, 0, 0);
    std::snprintf(state_.ErrorText, sizeof(state_.ErrorText), "%s", "an older and longer reason");
    ScriptedPort::Instance().AddBytes("5");
    RunWithKeyAnswered();
    EXPECT_EQ(state_.ErrorText, std::string("Timeout error\r\n"));
}

// The user-interface side as the repair run plays it: serve events in index order, answer
// the key prompt, stop at the final event.
TEST_F(ExchangeTest, EventsArriveInOrderAndTheKeyPromptHoldsTheExchange) {
    LoadSegments(1000, 500, 250);
    ScriptPrompts(kBoardPrompts);
    std::thread worker([this] { RunBootExchange(state_); });

    const EventHandle handles[] = {state_.EvProgress, state_.EvSuccess, state_.EvFailure,
                                   state_.EvTranscript, state_.EvPowerKeyAsk};
    std::vector<uint32_t> seen;
    size_t writesAtPrompt = 0;
    for (;;) {
        const uint32_t index = WaitForAnyEvent(handles, 5);
        ASSERT_NE(index, kWaitFailed);
        seen.push_back(index);
        if (index == 1 || index == 2) {
            break;
        }
        if (index == 4) {
            writesAtPrompt = ScriptedPort::Instance().Writes().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(ScriptedPort::Instance().Writes().size(), writesAtPrompt);
            StateLockHold hold(state_.StateLock);
            SetEventSignal(state_.EvPowerKeyDone);
        }
    }
    worker.join();

    EXPECT_EQ(seen.back(), 1u);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 4u), 1);
    EXPECT_NE(std::find(seen.begin(), seen.end(), 3u), seen.end());
    EXPECT_FALSE(IsSignalled(state_.EvFailure));
    EXPECT_FALSE(IsSignalled(state_.EvSuccess));
    // At the prompt, segment 1 was the last thing written; 'p' came only after the answer.
    const std::vector<WrittenBlock>& writes = ScriptedPort::Instance().Writes();
    ASSERT_GT(writes.size(), writesAtPrompt);
    EXPECT_EQ(writes[writesAtPrompt].bytes, "p");
    EXPECT_EQ(writes[writesAtPrompt].stageCount, 1);
}

}  // namespace

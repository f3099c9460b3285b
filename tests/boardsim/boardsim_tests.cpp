// boardsim and make_image seen from outside: each runs as a child process; for boardsim the
// test plays the host on the board's pseudo-terminal, correctly or with a flaw.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/boardsim/board_process.h"
#include "tests/boardsim/test_host.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Waits for one byte or line from boardsim.
constexpr auto kPromptLimit = 10s;
// Waits for a child to exit, long enough for paced runs.
constexpr auto kExitLimit = 30s;
// boardsim's exit statuses as the tests expect them.
constexpr int kExitCompleted = 0;
constexpr int kExitProtocolBroken = 1;
constexpr int kExitBadUsage = 2;
constexpr int kExitFaultObserved = 3;
constexpr int kExitTimeoutOrHangup = 4;

// Reads the whole file; a missing file gives empty bytes, which the comparisons then report.
Bytes ReadFileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Every byte value appears in a segment of 256 bytes or more.
std::array<Bytes, 3> PatternSegments(size_t size1, size_t size2, size_t size3) {
    std::array<Bytes, 3> segments;
    const size_t sizes[] = {size1, size2, size3};
    for (size_t k = 0; k < 3; ++k) {
        for (size_t i = 0; i < sizes[k]; ++i) {
            segments[k].push_back(static_cast<uint8_t>(i * 31 + k * 7));
        }
    }
    return segments;
}

uint32_t ReadLittleEndian32(const Bytes& bytes, size_t at) {
    // The top byte is cast first because shifting a promoted int left by 24 would overflow for
    // bytes of 0x80 and above.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The three records of a repair image; fails the test when they are not numbered 1, 2, 3.
std::array<Bytes, 3> ParseImage(const Bytes& image) {
    // Each record is an 8-byte header, number then size, both little-endian, followed by that many
    // bytes.
    std::array<Bytes, 3> segments;
    size_t at = 0;
    for (uint32_t number = 1; number <= 3; ++number) {
        EXPECT_LE(at + 8, image.size());
        // A short header stops the parse so that no bytes past the end are read.
        if (at + 8 > image.size()) {
            break;
        }
        EXPECT_EQ(ReadLittleEndian32(image, at), number);
        uint32_t size = ReadLittleEndian32(image, at + 4);
        at += 8;
        EXPECT_LE(at + size, image.size());
        segments[number - 1].assign(image.begin() + at, image.begin() + at + size);
        at += size;
    }
    // No bytes may follow the third record.
    EXPECT_EQ(at, image.size());
    return segments;
}

class BoardsimTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/boardsim-test-XXXXXX";
        // Each test gets its own directory for the link, the image and the saved segments.
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        if (HasFailure()) {
            // boardsim's stderr report is printed only when the test failed.
            std::cerr << "boardsim reported:\n" << board_.process.Stderr();
        }
        // The host port is closed before the directory holding the link and the files is removed.
        host_.Close();
        fs::remove_all(dir_);
    }

    // Plays a correct host through prompt `last`, then closes; gives boardsim's exit status.
    int PlayAndClose(const HostAnswers& answers, int last) {
        // Closing the port after the last answer is what lets boardsim finish and report its
        // status.
        PlayHost(host_, answers, last, kPromptLimit);
        host_.Close();
        return board_.process.WaitForExit(kExitLimit);
    }

    // Runs make_image; the segments it wrote, as read back from the image file.
    std::array<Bytes, 3> MakeImage(const std::vector<std::string>& args, const fs::path& image) {
        ChildProcess maker;
        std::vector<std::string> all = args;
        // make_image takes the image path as its last argument.
        all.push_back(image.string());
        EXPECT_TRUE(maker.Start(MAKE_IMAGE_PATH, all));
        EXPECT_EQ(maker.WaitForExit(kExitLimit), 0) << maker.Stderr();
        return ParseImage(ReadFileBytes(image));
    }

    fs::path dir_;
    BoardUnderTest board_;
    HostPort host_;
};

TEST_F(BoardsimTest, MakeImageWritesRecordsAndSegmentFilesFromTheSeed) {
    fs::create_directory(dir_ / "sent");
    std::array<Bytes, 3> image =
        MakeImage({"--sizes", "300,0,37", "--seed", "9", "--segment-dir", (dir_ / "sent").string()},
                  dir_ / "a.bin");
    EXPECT_EQ(image[0].size(), 300u);
    // A zero-size segment still gets a record of its own.
    EXPECT_EQ(image[1].size(), 0u);
    EXPECT_EQ(image[2].size(), 37u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ReadFileBytes(dir_ / "sent" / ("segment" + std::to_string(k + 1) + ".bin")),
                  image[k]);
    }
    // Checks that the content is not one repeated byte.
    EXPECT_NE(image[0], Bytes(300, image[0][0])) << "content is not pseudo-random";
    // The same seed without --segment-dir gives the same image; another seed changes segment 1.
    EXPECT_EQ(MakeImage({"--sizes", "300,0,37", "--seed", "9"}, dir_ / "b.bin"), image);
    EXPECT_NE(MakeImage({"--sizes", "300,0,37", "--seed", "10"}, dir_ / "c.bin")[0], image[0]);
}

struct CorrectHostCase {
    const char* name;
    bool paced;
    // Passed to boardsim's --timeout as it stands.
    const char* timeout;
    // How long the host waits after the 'X' prompt before answering.
    std::chrono::milliseconds operator_pause;
};

void PrintTo(const CorrectHostCase& test, std::ostream* out) {
    *out << test.name;
}

// A bench script swaps boards on one link: the next board has put its link in place while
// the one before is still being ended. Ending the old board must leave the new link alone.
TEST_F(BoardsimTest, ABoardEndedBySignalLeavesTheLinkOfTheBoardThatTookItsPlace) {
    const fs::path link = dir_ / "ttyBOARD";
    // Both boards are given the same link; the later one is expected to hold it.
    ASSERT_TRUE(board_.Start({"--link", link.string(), "--timeout", "30"}));
    BoardUnderTest next;
    ASSERT_TRUE(next.Start({"--link", link.string(), "--timeout", "30"}));
    ASSERT_EQ(fs::read_symlink(link).string(), next.slave_path);

    board_.process.Signal(SIGTERM);
    // A child ended by a signal reports 128 plus that signal's number.
    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), 128 + SIGTERM);
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the next board's link was taken";
    EXPECT_EQ(fs::read_symlink(link).string(), next.slave_path);

    next.process.Signal(SIGTERM);
    EXPECT_EQ(next.process.WaitForExit(kExitLimit), 128 + SIGTERM);
    // Once the last board has ended, the link is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link outlived its board";
}

class CorrectHostTest : public BoardsimTest,
                        public ::testing::WithParamInterface<CorrectHostCase> {};

// The whole exchange through a link, after a port scan's probe, with a banner before the
// first prompt; the board saves what the host sent. Unpaced, the operator's pause after 'X'
// outlasts the time limit of the other steps; paced, the run takes at least the line's time.
TEST_P(CorrectHostTest, CompletesTheExchangeAndSavesTheSegments) {
    const CorrectHostCase& test = GetParam();
    fs::create_directory(dir_ / "sent");
    std::array<Bytes, 3> segments = MakeImage(
        {"--sizes", "2500,0,12345", "--seed", "5", "--segment-dir", (dir_ / "sent").string()},
        dir_ / "image_repair.bin");
    fs::path link = dir_ / "ttyBOARD";
    std::vector<std::string> args = {
        "--save-dir", (dir_ / "got").string(),     "--link",    link.string(),
        "--noise",    "VELD boot\\r\\n\\x03\\x11", "--timeout", test.timeout};
    if (test.paced) {
        args.push_back("--paced");
    }
    ASSERT_TRUE(board_.Start(args));

    // A port scan's probe, which must not start the exchange; the line is raw before the
    // host has set anything.
    int probe = open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(probe, 0);
    struct termios settings;
    ASSERT_EQ(tcgetattr(probe, &settings), 0);
    // Checks that the slave is raw: no echo, no line editing, no signals; no CR or LF translation,
    // no flow control or stripping; no output processing.
    EXPECT_EQ(settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | IXON | ISTRIP), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    // The probe opens and closes without writing; the pause after closing gives the board time to
    // see it go before the real host opens.
    std::this_thread::sleep_for(20ms);
    close(probe);
    std::this_thread::sleep_for(300ms);

    ASSERT_TRUE(host_.Open(link.string()));
    auto start = std::chrono::steady_clock::now();
    HostAnswers answers = CorrectAnswers(segments);
    HostPlay play = PlayHost(host_, answers, 9, kPromptLimit, test.operator_pause);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(play.prompts_answered, 9);
    EXPECT_EQ(play.bytes_before_first_prompt, TextBytes("VELD boot\r\n\x03\x11"));
    // A 200 ms silence after the last prompt shows that the board sends nothing more.
    EXPECT_EQ(host_.ReadByte(200ms), HostPort::kTimeout) << "the board sent more after 'O'";
    host_.Close();

    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), kExitCompleted);
    for (int k = 1; k <= 3; ++k) {
        std::string name = "segment" + std::to_string(k) + ".bin";
        EXPECT_TRUE(fs::exists(dir_ / "got" / name)) << name;
        EXPECT_EQ(ReadFileBytes(dir_ / "got" / name), ReadFileBytes(dir_ / "sent" / name)) << name;
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link outlived boardsim";
    if (test.paced) {
        // 9 counts one byte for each prompt. The answers hold at least the 14845 segment bytes, so
        // the run must last at least 0.9 * 14867 / 11520, about 1.16 s; the 0.9 leaves room for
        // timing slack.
        size_t line_bytes = 9 + play.bytes_before_first_prompt.size();
        for (const Bytes& answer : answers) {
            line_bytes += answer.size();
        }
        EXPECT_GE(took.count(), 0.9 * static_cast<double>(line_bytes) / 11520.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, CorrectHostTest,
                         ::testing::Values(CorrectHostCase{"Unpaced", false, "1", 1500ms},
                                           CorrectHostCase{"Paced", true, "120", 0ms}),
                         [](const ::testing::TestParamInfo<CorrectHostCase>& info) {
                             return info.param.name;
                         });

struct WrongHostCase {
    const char* name;
    std::vector<std::string> args;
    // Changes the correct answers in place before they are played; index i answers prompt i + 1.
    void (*spoil)(HostAnswers& answers);
};

void PrintTo(const WrongHostCase& test, std::ostream* out) {
    *out << test.name;
}

class WrongHostTest : public BoardsimTest, public ::testing::WithParamInterface<WrongHostCase> {};

TEST_P(WrongHostTest, BoardReportsTheBrokenProtocol) {
    ASSERT_TRUE(board_.Start(GetParam().args));
    ASSERT_TRUE(host_.Open(board_.slave_path));
    // Segment sizes 250, 37 and 300 match what the SizeOtherThanExpected case contradicts with 38.
    HostAnswers answers = CorrectAnswers(PatternSegments(250, 37, 300));
    GetParam().spoil(answers);
    // Each flaw must end boardsim with status 1, not with a timeout or a fault.
    EXPECT_EQ(PlayAndClose(answers, 9), kExitProtocolBroken);
}

INSTANTIATE_TEST_SUITE_P(
    Flaws, WrongHostTest,
    ::testing::Values(
        WrongHostCase{"WrongFirstAnswer", {}, [](HostAnswers& a) { a[0] = {'a'}; }},
        WrongHostCase{"WrongLoaderAddress", {}, [](HostAnswers& a) { a[2][0] = 0x01; }},
        WrongHostCase{"WrongCommandBeforeSegment2", {}, [](HostAnswers& a) { a[3][0] = 'P'; }},
        WrongHostCase{"LoaderAddressForSegment3",
                      {},
                      [](HostAnswers& a) { std::fill(a[6].begin() + 4, a[6].begin() + 8, 0); }},
        WrongHostCase{"ExtraByteAfterSegment1", {}, [](HostAnswers& a) { a[2].push_back(0); }},
        WrongHostCase{"AnswerAfterFirstT", {}, [](HostAnswers& a) { a[5] = {'F'}; }},
        WrongHostCase{"BytesAfterLastPrompt", {}, [](HostAnswers& a) { a[8] = {'?'}; }},
        WrongHostCase{
            "SizeOtherThanExpected", {"--expect-sizes", "250,38,300"}, [](HostAnswers&) {}}),
    [](const ::testing::TestParamInfo<WrongHostCase>& info) { return info.param.name; });

struct FaultCase {
    const char* name;
    std::vector<std::string> args;
    // Counted from 1, as in the fault's own argument.
    int prompt;  // the prompt that the fault replaces
    // Empty for silence: the host then reads nothing at all.
    std::string seen_instead;
};

void PrintTo(const FaultCase& test, std::ostream* out) {
    *out << test.name;
}

class FaultTest : public BoardsimTest, public ::testing::WithParamInterface<FaultCase> {};

// The host sees the fault's bytes in place of the prompt, and nothing after them; once it
// gives up and closes the port, boardsim ends with the fault observed.
TEST_P(FaultTest, HostSeesTheFaultInPlaceOfThePrompt) {
    const FaultCase& fault = GetParam();
    ASSERT_TRUE(board_.Start(fault.args));
    ASSERT_TRUE(host_.Open(board_.slave_path));
    // The host answers every prompt before the faulty one, so the next bytes it reads are the
    // fault's.
    HostPlay play = PlayHost(host_, CorrectAnswers(PatternSegments(250, 37, 300)), fault.prompt - 1,
                             kPromptLimit);
    ASSERT_EQ(play.prompts_answered, fault.prompt - 1);
    // One quiet second ends the read, so any byte after the fault's text would also show up here.
    EXPECT_EQ(host_.ReadUntilQuiet(1s), TextBytes(fault.seen_instead));
    host_.Close();
    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), kExitFaultObserved);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(FaultCase{"SilenceAtR", {"--silent-at", "3"}, 3, ""},
                      FaultCase{"IdTextAtSecond5",
                                {"--id-text-at", "2:VELD\\x01 boot\\r\\n"},
                                2,
                                "VELD\x01 boot\r\n"},
                      FaultCase{"LineFeedAtX", {"--wrong-byte-at", "4:\\n"}, 4, "\n"},
                      FaultCase{"DefaultWrongByteAtO", {"--wrong-byte-at", "9"}, 9, "?"}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(BoardsimTest, HangupInSegmentCutsTheHostOff) {
    // The hangup is set inside segment 2, which at 30000 bytes is long enough to be cut off
    // mid-transfer.
    ASSERT_TRUE(board_.Start({"--hangup-in-segment", "2:1000"}));
    ASSERT_TRUE(host_.Open(board_.slave_path));
    HostPlay play =
        PlayHost(host_, CorrectAnswers(PatternSegments(250, 30000, 37)), 9, kPromptLimit);
    // The cut may be reached at either of two prompts; the host must stop with kHungUp in both.
    EXPECT_GE(play.prompts_answered, 4);
    EXPECT_LE(play.prompts_answered, 5);
    EXPECT_EQ(play.stop, HostPort::kHungUp);
    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), kExitFaultObserved);
}

TEST_F(BoardsimTest, HostThatClosesInsideSegment1IsAHangup) {
    ASSERT_TRUE(board_.Start({}));
    ASSERT_TRUE(host_.Open(board_.slave_path));
    HostAnswers answers = CorrectAnswers(PatternSegments(250, 37, 300));
    // The 8-byte record header plus half of the 250-byte segment 1; closing there counts as a
    // hangup (status 4), not as a broken protocol.
    answers[2].resize(8 + 125);
    EXPECT_EQ(PlayAndClose(answers, 3), kExitTimeoutOrHangup);
}

TEST_F(BoardsimTest, HostThatFallsSilentRunsOutTheTimeLimit) {
    ASSERT_TRUE(board_.Start({"--timeout", "1"}));
    ASSERT_TRUE(host_.Open(board_.slave_path));
    // Only prompt 1 is answered; boardsim sends prompt 2 ('5') and then waits past its 1 s limit.
    PlayHost(host_, CorrectAnswers(PatternSegments(250, 37, 300)), 1, kPromptLimit);
    EXPECT_EQ(host_.ReadByte(kPromptLimit), '5');
    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), kExitTimeoutOrHangup);
}

class UsageTest : public ::testing::TestWithParam<std::vector<std::string>> {};

class BenchTest : public BoardsimTest, public ::testing::WithParamInterface<bool> {};

// A bench of three boards on one link, the second falling silent after 'A': each board waits
// for the host to hold the port, the fault comes only where it is due, and each board's
// segments land in a folder of its own. Replugged, every board is a new slave and the link
// is gone while the boards are swapped.
TEST_P(BenchTest, PlaysTheBoardsInTurnWithTheFaultWhereDue) {
    const bool replug = GetParam();
    std::array<Bytes, 3> segments = PatternSegments(250, 300, 37);
    const fs::path link = dir_ / "ttyBOARD";
    std::vector<std::string> args = {
        "--link",        link.string(), "--save-dir",  (dir_ / "got").string(),
        "--boards",      "3",           "--swap-time", "1500",
        "--fault-every", "2",           "--silent-at", "2"};
    if (replug) {
        args.push_back("--replug");
    }
    ASSERT_TRUE(board_.Start(args));
    std::string slave = board_.slave_path;
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE("board " + std::to_string(number));
        if (number > 1 && replug) {
            // Pulled out: the link goes with the old slave while the boards are swapped.
            bool unplugged = false;
            // Waits up to the 1500 ms swap time for the old link to disappear.
            for (auto until = std::chrono::steady_clock::now() + 1500ms;
                 !unplugged && std::chrono::steady_clock::now() < until;
                 std::this_thread::sleep_for(5ms)) {
                unplugged = !fs::exists(fs::symlink_status(link));
            }
            EXPECT_TRUE(unplugged) << "the link outlived its slave";
            // Each replugged board announces its new slave with another "PTY /dev/" line.
            const std::string line = board_.process.ReadLine(kExitLimit);
            ASSERT_EQ(line.rfind("PTY /dev/", 0), 0u) << line;
            slave = line.substr(4);
        }
        // The link is missing until the next board is in place.
        while (!fs::exists(link)) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(fs::read_symlink(link).string(), slave);
        ASSERT_TRUE(host_.Open(link.string()));
        HostPlay play = PlayHost(host_, CorrectAnswers(segments), 9, 2s);
        EXPECT_EQ(play.prompts_answered, number == 2 ? 1 : 9);
        host_.Close();
        if (!replug) {
            // Without this pause the next open could reach the same board before it has seen the
            // host close.
            std::this_thread::sleep_for(100ms);  // the board has seen the host go
        }
    }
    // The bench finishes with status 0 although board 2 showed a fault.
    EXPECT_EQ(board_.process.WaitForExit(kExitLimit), kExitCompleted);
    EXPECT_EQ(ReadFileBytes(dir_ / "got" / "board3" / "segment3.bin"), segments[2]);
    // Board 2 stopped at prompt 2, before segment 1, so nothing of its segments was saved.
    EXPECT_FALSE(fs::exists(dir_ / "got" / "board2" / "segment1.bin"));
}

INSTANTIATE_TEST_SUITE_P(SamePortAndReplugged, BenchTest, ::testing::Bool());

TEST_P(UsageTest, BadUsageEndsBeforeAnyPseudoTerminal) {
    ChildProcess board;
    ASSERT_TRUE(board.Start(BOARDSIM_PATH, GetParam()));
    // Nothing on stdout, so no "PTY" line and no pseudo-terminal came before the usage error.
    EXPECT_EQ(board.ReadAll(), "");
    EXPECT_EQ(board.WaitForExit(kExitLimit), kExitBadUsage);
    // The usage error points the user to --help.
    EXPECT_NE(board.Stderr().find("--help"), std::string::npos) << board.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Arguments, UsageTest,
                         ::testing::Values(std::vector<std::string>{"--silent-at", "0"},
                                           std::vector<std::string>{"--silent-at", "10"},
                                           std::vector<std::string>{"--noise", "BIOS 5.0"},
                                           std::vector<std::string>{"--wrong-byte-at", "3:R"},
                                           std::vector<std::string>{"--wrong-byte-at", "2:ab"},
                                           std::vector<std::string>{"--id-text-at", "3"},
                                           std::vector<std::string>{"--id-text-at", "1:\\q"},
                                           std::vector<std::string>{"--silent-at", "2",
                                                                    "--hangup-in-segment", "1"},
                                           std::vector<std::string>{"--hangup-in-segment", "4"},
                                           std::vector<std::string>{"--expect-sizes", "1,2"},
                                           std::vector<std::string>{"--timeout", "-1"},
                                           std::vector<std::string>{"--timeout"},
                                           std::vector<std::string>{"--no-such-option"},
                                           std::vector<std::string>{"stray"}));

TEST(BoardsimHelp, HelpTellsTheOptionsAndExitStatuses) {
    ChildProcess board;
    ASSERT_TRUE(board.Start(BOARDSIM_PATH, {"--help"}));
    std::string help = board.ReadAll();
    // --help writes to stdout and exits with 0, unlike a usage error.
    EXPECT_EQ(board.WaitForExit(kExitLimit), 0);
    for (const char* text : {"Usage: boardsim", "--paced", "--hangup-in-segment", "Exit status"}) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
}

}  // namespace

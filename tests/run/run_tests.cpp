// Every end of a repair run, through a test window and the scripted port: preparation
// failures, success, failures reported by the worker, a failed wait and an unexpected wait
// result, and sync objects or a worker that cannot be created.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flash/repair_run.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/scripted_port.h"
#include "tests/support/test_window.h"

namespace {

namespace fs = std::filesystem;

// Builds one image record: the record number and the byte count, each as a 32-bit value passed
// through LittleEndian, followed by the bytes themselves. For example, Record(2, "x") is the
// encoded 2, the encoded 1, then "x".
std::string Record(int32_t number, const std::string& bytes) {
    std::string record;
    const uint32_t fields[] = {static_cast<uint32_t>(number), static_cast<uint32_t>(bytes.size())};
    for (uint32_t field : fields) {
        record += LittleEndian(field);
    }
    return record + bytes;
}

// The platform with one service replaced: statics, since the hooks are plain functions.
std::atomic<int> waitCalls{0};
// Receives the events, their count and the result of the real wait, and returns the result the run
// will see. While it is null, HookedWait passes the real result through unchanged.
uint32_t (*waitOverride)(const EventHandle*, uint32_t, uint32_t result) = nullptr;

// The real WaitForAnyEvent always runs first, so the signalled event is consumed even when the
// override replaces the result. The counter lets the preparation cases prove that no wait took
// place.
uint32_t HookedWait(const EventHandle* events, uint32_t count) {
    ++waitCalls;
    const uint32_t result = WaitForAnyEvent(events, count);
    return waitOverride != nullptr ? waitOverride(events, count, result) : result;
}

class RepairRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedPort::Instance().Reset();
        // The fixture's address goes into the folder name, so fixtures that are alive at the same
        // time never share a folder.
        folder_ = fs::temp_directory_path() /
                  ("repairveld-run-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder_);
        // Kept as a member because options_ holds only its c_str pointer, which must stay valid
        // for the whole run.
        modulePath_ = (folder_ / "RepairVELDLoader.exe").string();
        options_.modulePath = modulePath_.c_str();
        options_.platform.waitForAny = HookedWait;
        // These statics outlive each test, so an override left by an earlier test must be cleared
        // here.
        waitCalls = 0;
        waitOverride = nullptr;
        // This name appears in the expected log texts of PreparedLog and kOpened.
        window_.selectedPort = "COM3";
    }

    void TearDown() override {
        fs::remove_all(folder_);
        ScriptedPort::Instance().Reset();
    }

    // The image goes into folder_, the folder of modulePath_, which is where the run looks for
    // image_repair.bin.
    void WriteImage(const std::string& content) {
        std::ofstream((folder_ / "image_repair.bin").string(), std::ios::binary) << content;
    }

    // Writes three records numbered 1 to 3, with s1, s2 and s3 bytes of 'a', 'b' and 'c'.
    void WriteGoodImage(int32_t s1, int32_t s2, int32_t s3) {
        WriteImage(Record(1, std::string(s1, 'a')) + Record(2, std::string(s2, 'b')) +
                   Record(3, std::string(s3, 'c')));
    }

    // Appending an empty component gives the folder with a trailing separator, the form in which
    // the run reports ExeFolder and builds ImagePath.
    std::string Folder() const { return (folder_ / "").string(); }

    fs::path folder_;
    std::string modulePath_;
    RunOptions options_;
    TestWindow window_;
};

// The log expected once the port is open and configured and all three records are loaded. Each
// record adds its number line and its length line; for example, s1 = 250 adds " 1 file num = 1"
// and then a line ending "len = 250".
std::string PreparedLog(int32_t s1, int32_t s2, int32_t s3) {
    auto sizes = [](int k, int32_t size) {
        return " " + std::to_string(k) + " file num = " + std::to_string(k) +
               "\r\nЗагрузили len = " + std::to_string(size) + "\r\n";
    };
    return "Выбран порт 'COM3'\r\nm_hPort = 7\r\nОткрыли 'COM3'\r\nCOM порт настроили\r\n" +
           sizes(1, s1) + sizes(2, s2) + sizes(3, s3);
}

TEST_F(RepairRunTest, SuccessLogsEveryStepAndTheTranscriptTwice) {
    WriteGoodImage(250, 1000, 37);
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    // The -1 values stay in place if the key prompt is never shown.
    int keyPromptWrites = -1;
    int32_t stageAtKeyPrompt = -1;
    window_.onMessage = [&](const std::string& text) {
        if (text == "Отпустите клавишу POWER и SA2") {
            // Records how many writes the worker had made when the prompt was shown.
            keyPromptWrites = static_cast<int>(ScriptedPort::Instance().Writes().size());
            stageAtKeyPrompt = window_.positions[0];
        }
    };

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    const std::string transcript = FullTranscript(250, 1000, 37);
    EXPECT_EQ(window_.actions.front(), "log:Enter Flash Bootloader\r\n");
    EXPECT_EQ(window_.actions[1], "clear");
    // The transcript copied piece by piece during the run, then once more whole.
    EXPECT_EQ(window_.Log(),
              PreparedLog(250, 1000, 37) + transcript + transcript + "Закрыли порт\r\n");
    EXPECT_EQ(window_.boxes,
              (std::vector<std::string>{"Отпустите клавишу POWER и SA2", "Прошика ПО ОК"}));
    EXPECT_EQ(window_.actions.back(), "box:Прошика ПО ОК");
    EXPECT_EQ(keyPromptWrites, 2 + 2 + 3);  // 'A', 'U3', address, size, three chunks
    EXPECT_EQ(stageAtKeyPrompt, 1);
    // The stage bar's range is 3 and it ends at 3; it stood at 1 when the key prompt appeared.
    EXPECT_EQ(window_.ranges[0], 3);
    EXPECT_EQ(window_.positions[0], 3);
    EXPECT_FALSE(ScriptedPort::Instance().IsOpen());
    // After a successful run, the segment buffers, the progress event and the lock have all been
    // released again.
    EXPECT_EQ(TheFlashState().Segments[0].buffer, nullptr);
    EXPECT_EQ(TheFlashState().EvProgress, nullptr);
    EXPECT_FALSE(TheFlashState().StateLock.IsInitialized());
}

// A station's run: a state of its own, and the port it already holds. The process's own state
// is not touched, and the given port is configured, used and closed like an opened one.
TEST_F(RepairRunTest, RunOnItsOwnStateTakesThePortItIsGiven) {
    WriteGoodImage(250, 1000, 37);
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    // Cleared so that the check at the end shows this run wrote nothing into the process's own
    // state.
    TheFlashState().Transcript[0] = '\0';
    auto state = std::make_unique<FlashState>();
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    // A port that is already open is handed in, so the run must not open one itself; it closes the
    // port exactly once.
    options_.openPort = kScriptedHandle;
    options_.outcome = &outcome;

    EXPECT_EQ(RepairLoader(*state, window_, options_), 0);

    EXPECT_EQ(outcome, RunOutcome::Succeeded);
    EXPECT_EQ(ScriptedPort::Instance().OpenCount(), 0);
    EXPECT_EQ(ScriptedPort::Instance().CloseCount(), 1);
    EXPECT_NE(window_.Log().find("m_hPort = 7\r\nОткрыли 'COM3'\r\nCOM порт настроили"),
              std::string::npos);
    EXPECT_EQ(std::string(state->Transcript), FullTranscript(250, 1000, 37));
    EXPECT_EQ(std::string(TheFlashState().Transcript), "");
}

// Abandoned while the operator is asked: the worker sends nothing more after the answer and
// the run ends like any failure, with the reason in the log.
TEST_F(RepairRunTest, AbandonedRunEndsAsAFailureAtTheWorkersNextStep) {
    WriteGoodImage(250, 1000, 37);
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
    options_.outcome = &outcome;
    window_.onMessage = [&](const std::string& text) {
        if (text == "Отпустите клавишу POWER и SA2") {
            // The abandonment is requested from inside the message callback, while the worker is
            // waiting for the operator's answer.
            AbandonRun(TheFlashState());
        }
    };

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    EXPECT_EQ(outcome, RunOutcome::Failed);
    const std::string log = window_.Log();
    const std::string end = "Found 'X'\r\nRun abandoned\r\nЗакрыли порт\r\n";
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    // The last write is the final 50-byte chunk of segment 1's 250 bytes: nothing was sent after
    // the answer.
    EXPECT_EQ(ScriptedPort::Instance().Writes().back().bytes, std::string(50, 'a'));
    EXPECT_EQ(window_.boxes.back(), "Ошибка записи данных");

    // The request belonged to that run: the next one goes through.
    window_.onMessage = nullptr;
    // The same options_ and outcome are used again, but the port gets a fresh script for the
    // second run.
    ScriptedPort::Instance().Reset();
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    EXPECT_EQ(RepairLoader(window_, options_), 0);
    EXPECT_EQ(outcome, RunOutcome::Succeeded);
}

// An adapter pulled out after 'X': the run fails as on a silent board, with the same texts,
// but the window hears first that the port's device went away.
TEST_F(RepairRunTest, PulledAdapterIsToldToTheWindowBeforeTheFailure) {
    WriteGoodImage(10, 20, 30);
    // The board sends "55RX" and then nothing, so the worker waits in vain for 'o'.
    ScriptedPort::Instance().AddBytes("55RX");
    // The scripted port reports its device as gone once the script's bytes are used up.
    ScriptedPort::Instance().GoneAtEnd(true);

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    // The whole transcript up to the main image's header, where the worker waits for 'o'.
    const std::string full = FullTranscript(10, 20, 30);
    // "gone" must come immediately before the log entry carrying the transcript, and it must
    // appear only once.
    const auto gone = std::find(window_.actions.begin(), window_.actions.end(), "gone");
    ASSERT_NE(gone, window_.actions.end());
    EXPECT_EQ(*(gone + 1), "log:" + full.substr(0, full.find("Found 'o'")));
    EXPECT_EQ(std::count(window_.actions.begin(), window_.actions.end(), "gone"), 1);
    const std::string log = window_.Log();
    const std::string end = "Timeout error\r\nЗакрыли порт\r\n";
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
}

TEST_F(RepairRunTest, WorkerFailureLogsTranscriptReasonAndClosedPort) {
    WriteGoodImage(10, 20, 30);
    ScriptedPort::Instance().AddBytes("55RXo");  // then silence where the first 't' is due

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    const std::string log = window_.Log();
    const std::string end = "Found 'o'\r\nTimeout error\r\nЗакрыли порт\r\n";
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    EXPECT_EQ(window_.boxes.back(), "Ошибка записи данных");
    EXPECT_FALSE(ScriptedPort::Instance().IsOpen());
}

// One way of ending before the worker starts, with the actions the window should see and the
// expected number of port opens.
struct PreparationCase {
    const char* name;
    // Runs before RepairLoader. It receives the fixture so that it can write an image file, and
    // the options so that it can replace a platform service.
    std::function<void(RepairRunTest&, RunOptions&, TestWindow&)> arrange;
    std::vector<std::string> expectedActions;  // after "log:Enter..." and "clear"
    int opens;                                 // port opens
};

// Each failure before the worker starts returns -1 with the port closed again.
class PreparationTest : public RepairRunTest,
                        public ::testing::WithParamInterface<PreparationCase> {
public:
    using RepairRunTest::WriteGoodImage;
    using RepairRunTest::WriteImage;
};

TEST_P(PreparationTest, EndsBeforeTheWorkerWithItsReport) {
    const PreparationCase& param = GetParam();
    // The arrange step runs after SetUp, so its changes to options_ and window_ override the
    // defaults.
    param.arrange(*this, options_, window_);

    EXPECT_EQ(RepairLoader(window_, options_), -1);

    // Skips the first two actions, "log:Enter..." and "clear", which every run produces.
    std::vector<std::string> actions(window_.actions.begin() + 2, window_.actions.end());
    std::vector<std::string> expected = param.expectedActions;
    for (std::string& text : expected) {
        // The temporary folder differs from fixture to fixture, so the expected texts name it as
        // "<folder>" (8 characters), and that placeholder is replaced here.
        const size_t at = text.find("<folder>");
        if (at != std::string::npos) {
            text.replace(at, 8, Folder());
        }
    }
    EXPECT_EQ(actions, expected);
    EXPECT_EQ(ScriptedPort::Instance().OpenCount(), param.opens);
    EXPECT_FALSE(ScriptedPort::Instance().IsOpen());
    // Zero waits shows that the run never got as far as waiting on the worker's events.
    EXPECT_EQ(waitCalls, 0);
    EXPECT_EQ(TheFlashState().EvSuccess, nullptr);
}

// The four log lines of a port that was opened and configured successfully.
const std::vector<std::string> kOpened = {"log:Выбран порт 'COM3'\r\n", "log:m_hPort = 7\r\n",
                                          "log:Открыли 'COM3'\r\n", "log:COM порт настроили\r\n"};

// The lines of an opened port, followed by the case's own actions.
std::vector<std::string> Opened(std::vector<std::string> more) {
    std::vector<std::string> all = kOpened;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PreparationTest,
    ::testing::Values(
        PreparationCase{"ExecutableRenamed",
                        [](RepairRunTest&, RunOptions& options, TestWindow&) {
                            // Differs from the fixture's module name only in letter case, and the
                            // search for it fails.
                            options.modulePath = "C:\\Tools\\repairveldloader.exe";
                        },
                        {"box:ошибка поиска 'C:\\Tools\\repairveldloader.exe'",
                         "log:ошибка поиска 'C:\\Tools\\repairveldloader.exe'"},
                        0},
        PreparationCase{
            "NoPortSelected",
            [](RepairRunTest&, RunOptions&, TestWindow& window) { window.selectedPort.clear(); },
            {"box:ВЫБЕРИТЕ COM ПОРТ!!!", "log:ВЫБЕРИТЕ COM ПОРТ!!!"},
            0},
        PreparationCase{"PortHeld",
                        [](RepairRunTest&, RunOptions&, TestWindow&) {
                            // The open fails and the handle is reported as -1. No open is counted,
                            // so nothing is left to close.
                            ScriptedPort::Instance().FailOpen(true);
                        },
                        {"log:Выбран порт 'COM3'\r\n", "log:m_hPort = -1\r\n",
                         "box:Ошибка открытия 'COM3'", "log:Ошибка открытия 'COM3'"},
                        0},
        PreparationCase{"TimeoutsRefused",
                        [](RepairRunTest&, RunOptions&, TestWindow&) {
                            // The port opens once but its time-outs cannot be set, so the
                            // "настроили" line never appears.
                            ScriptedPort::Instance().RefuseTimeouts(true);
                        },
                        {"log:Выбран порт 'COM3'\r\n", "log:m_hPort = 7\r\n",
                         "log:Открыли 'COM3'\r\n", "log:Ошибка настройки таймаута порта\r\n"},
                        1},
        PreparationCase{"ImageMissing", [](RepairRunTest&, RunOptions&, TestWindow&) {},
                        Opened({"log:Ошибка открытия файла 1 '<folder>image_repair.bin'\r\n'",
                                "box:Ошибка открытия файла 1 '<folder>image_repair.bin'\r\n'",
                                "log:Закрыли порт\r\n"}),
                        1},
        PreparationCase{"ImageMisnumbered",
                        [](RepairRunTest& test, RunOptions&, TestWindow&) {
                            // The first record is numbered 2, so the run stops after reading its
                            // number line.
                            static_cast<PreparationTest&>(test).WriteImage(Record(2, "x"));
                        },
                        Opened({"log: 1 file num = 2\r\n", "box:Ошибка нумерации файла 2\r\n",
                                "log:Ошибка нумерации файла 2\r\n"}),
                        1},
        PreparationCase{"LockNotCreated",
                        [](RepairRunTest& test, RunOptions& options, TestWindow&) {
                            static_cast<PreparationTest&>(test).WriteGoodImage(1, 2, 3);
                            // All three records load before the lock fails. Unlike the
                            // missing-image case, the port is closed before the box is shown.
                            options.platform.initializeLock = [](StateLockType&) { return false; };
                        },
                        Opened({"log: 1 file num = 1\r\n", "log:Загрузили len = 1\r\n",
                                "log: 2 file num = 2\r\n", "log:Загрузили len = 2\r\n",
                                "log: 3 file num = 3\r\n", "log:Загрузили len = 3\r\n",
                                "log:Ошибка создания событий обмена\r\n", "log:Закрыли порт\r\n",
                                "box:Ошибка создания событий обмена\r\n"}),
                        1},
        PreparationCase{"EventNotCreated",
                        [](RepairRunTest& test, RunOptions& options, TestWindow&) {
                            static_cast<PreparationTest&>(test).WriteGoodImage(0, 0, 0);
                            options.platform.createEvent = []() -> EventHandle {
                                static int created = 0;
                                // created persists between calls, so the fifth event requested
                                // fails (calls 1 to 4 succeed) and creation ends at that point.
                                return ++created % 6 == 5 ? nullptr : CreateAutoResetEvent();
                            };
                        },
                        Opened({"log: 1 file num = 1\r\n", "log:Загрузили len = 0\r\n",
                                "log: 2 file num = 2\r\n", "log:Загрузили len = 0\r\n",
                                "log: 3 file num = 3\r\n", "log:Загрузили len = 0\r\n",
                                "log:Ошибка создания событий обмена\r\n", "log:Закрыли порт\r\n",
                                "box:Ошибка создания событий обмена\r\n"}),
                        1},
        PreparationCase{"WorkerNotStarted",
                        [](RepairRunTest& test, RunOptions& options, TestWindow&) {
                            static_cast<PreparationTest&>(test).WriteGoodImage(0, 0, 0);
                            // A null thread stands for a worker that failed to start.
                            options.platform.startWorker =
                                [](WorkerProcedure, void*) -> WorkerThread { return nullptr; };
                        },
                        Opened({"log: 1 file num = 1\r\n", "log:Загрузили len = 0\r\n",
                                "log: 2 file num = 2\r\n", "log:Загрузили len = 0\r\n",
                                "log: 3 file num = 3\r\n", "log:Загрузили len = 0\r\n",
                                "log:Ошибка запуска потока обмена\r\n", "log:Закрыли порт\r\n",
                                "box:Ошибка запуска потока обмена\r\n"}),
                        1}),
    [](const ::testing::TestParamInfo<PreparationCase>& info) { return info.param.name; });

TEST_F(RepairRunTest, ExecutableNameInsideAFolderNameCutsThePathThere) {
    // The executable's name also occurs in a folder name. The path is cut at that first
    // occurrence, so the image is looked for in Folder() and not in the bin subfolder.
    const std::string base = Folder() + "RepairVELDLoader.exe.d";
    const std::string module = base + "/bin/RepairVELDLoader.exe";
    options_.modulePath = module.c_str();

    EXPECT_EQ(RepairLoader(window_, options_), -1);
    EXPECT_EQ(window_.boxes.back(),
              "Ошибка открытия файла 1 '" + Folder() + "image_repair.bin'\r\n'");
    EXPECT_EQ(std::string(TheFlashState().ExeFolder), Folder());
    EXPECT_EQ(std::string(TheFlashState().ImagePath), Folder() + "image_repair.bin");
}

TEST_F(RepairRunTest, FailedWaitReleasesOnlyAfterTheWorkerHasStopped) {
    WriteGoodImage(100, 100, 100);
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    // The wait fails when the worker has asked the key question: it is then blocked on the
    // operator's answer, which never comes.
    waitOverride = [](const EventHandle*, uint32_t, uint32_t result) {
        // 4 is the result that signals the key question, as the comment above explains. Failing
        // the wait at that point leaves the worker blocked on the answer.
        return result == 4 ? kWaitFailed : result;
    };

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    const std::string log = window_.Log();
    EXPECT_NE(log.find("WaitForMultipleObjects error = "), std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 14), "Закрыли порт\r\n");
    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_FALSE(ScriptedPort::Instance().IsOpen());
    // The worker went no further than the key prompt.
    EXPECT_EQ(ScriptedPort::Instance().Writes().back().bytes, std::string(100, 'a'));
    // The key-answer event is null again, so the run released it only after the worker had
    // stopped.
    EXPECT_EQ(TheFlashState().EvPowerKeyDone, nullptr);
}

TEST_F(RepairRunTest, UnexpectedWaitResultLogsTranscriptThenTheResult) {
    WriteGoodImage(0, 0, 0);
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    waitOverride = [](const EventHandle*, uint32_t, uint32_t result) {
        // 0x80 is reported in the log as "mult = 128".
        return result == 3 ? 0x80u : result;  // the first transcript signal comes back wrong
    };

    EXPECT_EQ(RepairLoader(window_, options_), 0);

    // The whole transcript as the stopped worker left it, then the result. The worker stops
    // where the request finds it: after sending 'A', whose line came with the first signal,
    // and at the latest at the key prompt.
    const std::string full = FullTranscript(0, 0, 0);
    std::vector<std::string> possible;
    // Each candidate ends at a line boundary, from the first "Found '5'" found at position 1 or
    // later up to "Sending 'p'". The log must match exactly one of these points where the worker
    // could have stopped.
    for (size_t end = full.find("Found '5'", 1); end <= full.find("Sending 'p'");
         end = full.find('\n', end) + 1) {
        possible.push_back(PreparedLog(0, 0, 0) + full.substr(0, end) +
                           "Ошибочный результат mult = 128\r\nЗакрыли порт\r\n");
    }
    EXPECT_NE(std::find(possible.begin(), possible.end(), window_.Log()), possible.end())
        << window_.Log();
    EXPECT_TRUE(window_.boxes.empty());
    EXPECT_FALSE(ScriptedPort::Instance().IsOpen());
}

TEST_F(RepairRunTest, SecondRunStartsAfreshAndKeepsTheEarlierReasonUntilItFails) {
    WriteGoodImage(0, 0, 0);
    // Only one '5' arrives, so the first run ends in a time-out and leaves its reason in
    // ErrorText.
    ScriptedPort::Instance().AddBytes("5");
    EXPECT_EQ(RepairLoader(window_, options_), 0);
    EXPECT_EQ(std::string(TheFlashState().ErrorText), "Timeout error\r\n");

    ScriptedPort::Instance().Reset();
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    // A fresh window keeps the second run's log separate from the first run's.
    TestWindow second;
    second.selectedPort = "COM3";
    EXPECT_EQ(RepairLoader(second, options_), 0);
    // The successful second run logs no error line from the first run.
    EXPECT_EQ(second.Log(), PreparedLog(0, 0, 0) + FullTranscript(0, 0, 0) +
                                FullTranscript(0, 0, 0) + "Закрыли порт\r\n");
    // A successful run leaves ErrorText as the earlier failure set it.
    EXPECT_EQ(std::string(TheFlashState().ErrorText), "Timeout error\r\n");
}

// A chunk total above 65535 reaches the bar whole.
TEST_F(RepairRunTest, ChunkBarTakesTheWholeChunkTotal) {
    // The value lies far above 65535. In 100-byte chunks it makes 6600000 / 100 = 66000 chunks,
    // more than 16 bits can hold.
    const int32_t large = 6600000;
    WriteGoodImage(0, large, 0);
    ScriptedPort::Instance().AddBytes("55RXo");  // then silence: the run ends after segment 2
    // Keeps TestWindow's bookkeeping and also records the largest range ever given to the chunk
    // bar.
    struct RangeWatch : TestWindow {
        int32_t largest = 0;
        void SetBarRange(ProgressBar bar, int32_t upper) override {
            TestWindow::SetBarRange(bar, upper);
            if (bar == ProgressBar::Chunk && upper > largest) {
                largest = upper;
            }
        }
    } window;
    window.selectedPort = "COM3";

    EXPECT_EQ(RepairLoader(window, options_), 0);
    // The largest range must be all 66000 chunks; a range cut to 16 bits would come out as 66000 −
    // 65536 = 464.
    EXPECT_EQ(window.largest, large / 100);
}

}  // namespace

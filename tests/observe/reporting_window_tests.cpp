// The run window without a screen of its own: what the engine reports reaches every observer as
// UTF-8 text and as progress over the whole image, and the end names why a run failed.
#include <gtest/gtest.h>

#include "observe/reporting_window.h"
#include "tests/observe/observer_log.h"

namespace {

// Gives the window a known image layout, so it can turn bar positions into bytes. With 2500, 30000
// and 12345 the whole image is 44845 bytes, the total that every progress line below expects.
RunStart StartWithSegments(int64_t first, int64_t second, int64_t third) {
    RunStart start;
    start.portName = "COM3";
    start.image.read = true;
    start.image.segmentsKnown = true;
    start.image.segmentSizes[0] = first;
    start.image.segmentSizes[1] = second;
    start.image.segmentSizes[2] = third;
    return start;
}

class ReportingWindowTest : public ::testing::Test {
protected:
    // The callback stands for the answer the run asks for at a key prompt. It records the prompt's
    // text with the last line the observers had heard, so a test can tell whether observers were
    // told before the run waited.
    ReportingWindowTest()
        : window_("COM3", [this](const std::string& text) {
              // What the observers had heard last when the answer was asked for.
              answered_.push_back(text + " after " + log_.heard.back());
          }) {
        // Runs in the body, after every member, log_ included, has been constructed.
        window_.AddObserver(log_);
    }

    // The bars as the run sets them at each progress signal: ranges, then positions.
    void Progress(int32_t stage, int32_t chunks) {
        // Ranges come first, as in a run. The expected totals below show how the window reads the
        // positions: the stage as the segment index and the chunk as 100 bytes of that segment.
        // For example, stage 1 at 300 chunks is 2500 + 300 × 100 = 32500 bytes.
        window_.SetBarRange(ProgressBar::Stage, 3);
        window_.SetBarRange(ProgressBar::Chunk, 100);
        window_.SetBarPosition(ProgressBar::Stage, stage);
        window_.SetBarPosition(ProgressBar::Chunk, chunks);
    }

    std::vector<std::string> answered_;
    ReportingWindow window_;
    ObserverLog log_;
};

// Lines appended before ClearLog are dropped. Later text is split at CRLF into one entry per line.
// The answer callback finds the prompt as the last thing heard, so observers hear a prompt before
// its answer is sought.
TEST_F(ReportingWindowTest, LogEntriesAreHeldUntilTheRunClearsTheLogThenGoOutOneALineInUtf8) {
    window_.Start(StartWithSegments(2500, 30000, 12345));
    window_.AppendLog("Enter Flash Bootloader\r\n");
    window_.ClearLog();
    window_.AppendLog("Выбран порт 'COM3'\r\nm_hPort = 3\r\n");
    window_.ShowKeyPrompt("Отпустите клавишу POWER и SA2");
    window_.ShowMessage("Прошика ПО ОК");
    char name[16];
    // The port name given to the constructor is read back into a C buffer bounded by its size.
    ASSERT_TRUE(window_.SelectedPortName(name, sizeof(name)));
    EXPECT_STREQ(name, "COM3");
    EXPECT_EQ(log_.heard,
              (std::vector<std::string>{"start COM3", u8"log Выбран порт 'COM3'", "log m_hPort = 3",
                                        u8"prompt Отпустите клавишу POWER и SA2",
                                        u8"message Прошика ПО ОК"}));
    EXPECT_EQ(answered_, (std::vector<std::string>{u8"Отпустите клавишу POWER и SA2 after "
                                                   u8"prompt Отпустите клавишу POWER и SA2"}));
}

// In stage 0, chunk 1 gives 100 bytes and chunk 25 gives 2500. The repeated Progress(0, 25) adds
// no line, so a signal is told only when the bytes or the stage change.
TEST_F(ReportingWindowTest, BarsBecomeBytesOverTheWholeImage) {
    window_.Start(StartWithSegments(2500, 30000, 12345));
    Progress(0, 0);
    Progress(0, 1);
    Progress(0, 25);
    Progress(0, 25);  // a progress signal that changed nothing
    // Stage 1 at chunk 0 starts where the first segment ends, at 2500; 300 chunks later it is 2500
    // + 30000 = 32500.
    Progress(1, 0);
    Progress(1, 300);
    Progress(2, 0);
    Progress(2, 123);  // 12300 of 12345: the last 45 bytes go without a chunk report
    // Reaching stage 3 reports done at the full 44845, although the fill segment's chunks only
    // reached 12300 of 12345.
    Progress(3, 0);
    EXPECT_EQ(log_.heard,
              (std::vector<std::string>{
                  "start COM3", "progress first_loader 0/44845", "progress first_loader 100/44845",
                  "progress first_loader 2500/44845", "progress main_image 2500/44845",
                  "progress main_image 32500/44845", "progress fill 32500/44845",
                  "progress fill 44800/44845", "progress done 44845/44845"}));
}

TEST_F(ReportingWindowTest, AnAdvancingStageStartsItsSegmentEvenBeforeTheChunkBarIsReset) {
    window_.Start(StartWithSegments(2500, 30000, 12345));
    Progress(0, 25);
    // Only the stage bar moves while the chunk bar still reads 25. The new stage is told at its
    // segment's start, 2500, not at 2500 plus the stale 25 chunks.
    window_.SetBarPosition(ProgressBar::Stage, 1);
    EXPECT_EQ(log_.progress.back().bytesSent, 2500);
    EXPECT_EQ(log_.progress.back().stage, RunStage::MainImage);
}

// The window reads the bars when it gets round to it: a short segment may come and go
// between two readings, yet every stage is told, in order.
TEST_F(ReportingWindowTest, AStagePassedOverBetweenTwoReadingsIsStillToldAtItsStart) {
    window_.Start(StartWithSegments(2500, 30000, 12345));
    // The window never reads stage 1 at 0, and never reads stage 2 at all. It still tells each
    // stage it passed at that stage's start: main_image at 2500 before 32500, then fill at 32500
    // before done.
    Progress(0, 0);
    Progress(1, 300);
    Progress(3, 0);
    EXPECT_EQ(log_.heard, (std::vector<std::string>{
                              "start COM3", "progress first_loader 0/44845",
                              "progress main_image 2500/44845", "progress main_image 32500/44845",
                              "progress fill 32500/44845", "progress done 44845/44845"}));
}

// With no layout known the total stays 0 and no earlier segments are added. Only the current
// stage's chunks count: 7 × 100 = 700.
TEST_F(ReportingWindowTest, AnImageOfUnknownLayoutCountsTheCurrentSegmentsChunks) {
    RunStart start;
    window_.Start(start);
    Progress(1, 7);
    EXPECT_EQ(log_.progress.back().bytesSent, 700);
    EXPECT_EQ(log_.progress.back().bytesTotal, 0);
}

TEST_F(ReportingWindowTest, TheEndNamesWhyTheRunDidNotRepairTheBoard) {
    // Each case starts the window afresh, logs its lines, optionally shows a message, then ends
    // with the outcome and the error text the run held.
    struct Case {
        const char* name;
        RunOutcome outcome;
        std::vector<const char*> log;
        const char* message;  // shown before the end, or null
        const char* errorText;
        const char* expected;
    };
    // A success gives an empty failure text even when an error text was held. Otherwise the error
    // text wins over a shown message, as in the failed exchange case. With no error text, the
    // message is used, with a trailing CRLF dropped and an inner CRLF turned to LF. With neither,
    // a log line is chosen: the wait error over the port-closed line after it, and the time-out
    // line over the setup line before it.
    const Case cases[] = {
        {"repaired",
         RunOutcome::Succeeded,
         {"Found 'O'\r\n", "Закрыли порт\r\n"},
         nullptr,
         "Timeout error\r\n",
         ""},
        {"failed exchange",
         RunOutcome::Failed,
         {"Timeout error\r\n", "Закрыли порт\r\n"},
         "Ошибка записи данных",
         "Timeout error\r\n",
         "Timeout error"},
        {"identification text",
         RunOutcome::Failed,
         {},
         nullptr,
         "Error BootID receive = 'Загрузчик'\r\n",
         u8"Error BootID receive = 'Загрузчик'"},
        {"wait given up",
         RunOutcome::WaitAbandoned,
         {"WaitForMultipleObjects error = 6\r\n", "Закрыли порт\r\n"},
         nullptr,
         "",
         "WaitForMultipleObjects error = 6"},
        {"port not opened",
         RunOutcome::EndedBeforeWorker,
         {"Выбран порт 'COM9'\r\n", "m_hPort = -1\r\n", "Ошибка открытия 'COM9'"},
         "Ошибка открытия 'COM9'",
         "",
         u8"Ошибка открытия 'COM9'"},
        {"image not opened",
         RunOutcome::EndedBeforeWorker,
         {"Ошибка открытия файла 1 'x.bin'\r\n'", "Закрыли порт\r\n"},
         "Ошибка открытия файла 1 'x.bin'\r\n'",
         "",
         u8"Ошибка открытия файла 1 'x.bin'\n'"},
        {"time-outs refused, logged only",
         RunOutcome::EndedBeforeWorker,
         {"COM порт настроили\r\n", "Ошибка настройки таймаута порта\r\n"},
         nullptr,
         "",
         u8"Ошибка настройки таймаута порта"},
    };
    for (const Case& c : cases) {
        // Start followed by ClearLog means no earlier case's lines can reach this case's end text.
        window_.Start(StartWithSegments(1, 2, 3));
        window_.ClearLog();
        for (const char* text : c.log) {
            window_.AppendLog(text);
        }
        if (c.message != nullptr) {
            window_.ShowMessage(c.message);
        }
        window_.End(c.outcome, c.errorText);
        EXPECT_EQ(log_.end.failureText, c.expected) << c.name;
        EXPECT_EQ(log_.end.outcome, c.outcome) << c.name;
    }
}

}  // namespace

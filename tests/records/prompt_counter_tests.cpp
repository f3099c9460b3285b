// The prompts a run's log shows: every way the log can show the exchange (the lines as they
// came, cut anywhere, then the whole exchange again), a real run's log, and logs that are not
// this program's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "complete_log.h"
#include "records/prompt_counter.h"

namespace {

// The exchange's lines in its order, as the log shows them.
const std::vector<std::string> kExchange = {"Found '5'",
                                            "Sending 'A'",
                                            "Found '5'",
                                            "Sending 'U3'",
                                            "Found 'R'",
                                            "Sending start adress = 0",
                                            "Sending size = 2500",
                                            "Sending First Loader",
                                            "Found 'X'",
                                            "Sending 'p'",
                                            "Sending start adress = 80000004",
                                            "Sending size = 30000",
                                            "Found 'o'",
                                            "Found 't'",
                                            "Found 't'",
                                            "Sending 'FILL'",
                                            "Sending start adress = 80000004",
                                            "Sending size = 12345",
                                            "Found 'Z'",
                                            "Found 'O'"};

int Count(const std::vector<std::string>& log) {
    PromptCounter counter;
    for (const std::string& line : log) {
        counter.Line(line);
    }
    return counter.Seen();
}

int PromptsIn(size_t lines) {
    int prompts = 0;
    for (size_t i = 0; i < lines; ++i) {
        prompts += kExchange[i].rfind("Found ", 0) == 0 ? 1 : 0;
    }
    return prompts;
}

// However far the exchange came, and wherever the lines shown as they came were cut, the
// prompts of the whole exchange at the log's end are counted; the run's other lines between
// them change nothing.
TEST(PromptCounter, EveryStopAndEveryCutOfTheLinesShownAsTheyCame) {
    for (size_t whole = 0; whole <= kExchange.size(); ++whole) {
        for (size_t shown = 0; shown <= whole; ++shown) {
            std::vector<std::string> log = {u8"Выбран порт 'COM3'", "m_hPort = 3",
                                            u8"Загрузили len = 2500"};
            log.insert(log.end(), kExchange.begin(), kExchange.begin() + shown);
            log.insert(log.end(), kExchange.begin(), kExchange.begin() + whole);
            log.push_back("Timeout error");
            log.push_back(u8"Закрыли порт");
            EXPECT_EQ(Count(log), PromptsIn(whole)) << whole << " lines, " << shown << " shown";
        }
    }
}

TEST(PromptCounter, ARealRepairsLog) {
    std::istringstream file(kCompleteLog);
    std::vector<std::string> log;
    for (std::string line; std::getline(file, line);) {
        log.push_back(line);
    }
    ASSERT_GT(log.size(), 40u);
    EXPECT_EQ(Count(log), 9);
}

// A log this program does not write is read as far as it follows the exchange.
TEST(PromptCounter, ALogThatIsNotThisProgramsIsReadAsFarAsItFollowsTheExchange) {
    EXPECT_EQ(Count({}), 0);
    EXPECT_EQ(Count({"Found '5'", "Sending 'A'", "Found 'R'", "Found 'X'"}), 1);
    EXPECT_EQ(Count({"Found 'O'"}), 0);
    std::vector<std::string> thrice;
    for (int copy = 0; copy < 3; ++copy) {
        thrice.insert(thrice.end(), kExchange.begin(), kExchange.end());
    }
    EXPECT_EQ(Count(thrice), 9);
}

TEST(PromptCounter, TheStageAfterThePromptsAndThePromptAwaited) {
    const struct {
        int prompts;
        RunStage stage;
        char awaited;
    } cases[] = {
        {0, RunStage::FirstLoader, '5'}, {3, RunStage::FirstLoader, 'X'},
        {4, RunStage::MainImage, 'o'},   {5, RunStage::Fill, 't'},
        {7, RunStage::Fill, 'Z'},        {8, RunStage::Done, 'O'},
        {9, RunStage::Done, '\0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StageAfterPrompts(c.prompts), c.stage) << c.prompts;
        EXPECT_EQ(PromptAfter(c.prompts), c.awaited) << c.prompts;
    }
}

}  // namespace

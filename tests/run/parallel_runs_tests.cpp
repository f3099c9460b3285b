// Several repairs at once in one process, each on a state of its own and a simulated board
// of its own: what one board does never shows in another's run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flash/repair_run.h"
#include "tests/boardsim/board_process.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/test_window.h"

namespace {

namespace fs = std::filesystem;

// Part sizes of the image, also used to build the transcript a complete run should produce.
constexpr int32_t kSizes[] = {2500, 30000, 1234};

// Three parts. Each is a little-endian index (1 to 3), a little-endian size, then that many bytes
// of 'a', 'b' or 'c'.
std::string ImageFile() {
    std::string image;
    for (int k = 0; k < 3; ++k) {
        image += LittleEndian(static_cast<uint32_t>(k + 1)) +
                 LittleEndian(static_cast<uint32_t>(kSizes[k])) +
                 std::string(static_cast<size_t>(kSizes[k]), static_cast<char>('a' + k));
    }
    return image;
}

// Each Bench lives behind a unique_ptr in benches_, so its address stays fixed while its thread
// runs.
struct Bench {
    BoardUnderTest board;
    TestWindow window;
    std::unique_ptr<FlashState> state = std::make_unique<FlashState>();
    // A run that never reports leaves this default, which matches none of the expected outcomes.
    RunOutcome outcome = RunOutcome::EndedBeforeWorker;
};

class ParallelRuns : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps the folders of test processes run at once apart.
        folder_ = fs::temp_directory_path() / ("repairveld-parallel-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        image_ = (folder_ / "image_repair.bin").string();
        // The temporary stream is flushed and closed at the end of this statement, before any run
        // opens the image.
        std::ofstream(image_, std::ios::binary) << ImageFile();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Starts one board per fault list (empty: a complete board) and runs them all at once.
    void RunAll(const std::vector<std::vector<std::string>>& faults) {
        for (const auto& fault : faults) {
            benches_.push_back(std::make_unique<Bench>());
            std::vector<std::string> args = {"--timeout", "30"};
            args.insert(args.end(), fault.begin(), fault.end());
            // ASSERT returns from RunAll only, leaving the boards started so far without runs.
            ASSERT_TRUE(benches_.back()->board.Start(args));
            benches_.back()->window.selectedPort = benches_.back()->board.slave_path;
        }
        std::vector<std::thread> runs;
        for (auto& bench : benches_) {
            // The thread reaches its Bench through the vector element, so benches_ must not change
            // until every thread has been joined.
            runs.emplace_back([this, &bench] {
                RunOptions options;
                // These pointers stay valid because folder_ and image_ outlive the joins below.
                options.exeFolder = folder_.c_str();
                options.imagePath = image_.c_str();
                options.outcome = &bench->outcome;
                RepairLoader(*bench->state, bench->window, options);
            });
        }
        // All runs end before any check reads their outcome, state or log.
        for (std::thread& run : runs) {
            run.join();
        }
    }

    fs::path folder_;
    std::string image_;
    std::vector<std::unique_ptr<Bench>> benches_;
};

TEST_F(ParallelRuns, EachRunEndsWithItsOwnBoardsOutcomeAndLog) {
    // The boards are: complete, silent from step 6, sending '?' at step 3, and complete again.
    // This gives two successes around two different failures.
    RunAll({{}, {"--silent-at", "6"}, {"--wrong-byte-at", "3:?"}, {}});

    const std::string complete = FullTranscript(kSizes[0], kSizes[1], kSizes[2]);
    const RunOutcome expected[] = {RunOutcome::Succeeded, RunOutcome::Failed, RunOutcome::Failed,
                                   RunOutcome::Succeeded};
    const char* reasons[] = {nullptr, "Timeout error\r\n", "Error BootID receive = '?'\r\n",
                             nullptr};
    for (size_t i = 0; i < benches_.size(); ++i) {
        Bench& bench = *benches_[i];
        SCOPED_TRACE("board " + std::to_string(i));
        EXPECT_EQ(bench.outcome, expected[i]);
        const std::string log = bench.window.Log();
        EXPECT_NE(log.find("Выбран порт '" + bench.board.slave_path + "'"), std::string::npos);
        for (size_t other = 0; other < benches_.size(); ++other) {
            if (other != i) {
                // The log of one run must name no other board's port, which shows the runs kept
                // their windows apart.
                EXPECT_EQ(log.find(benches_[other]->board.slave_path + "'"), std::string::npos);
            }
        }
        // Only a complete board is expected to exit with 0; a faulty one is not waited for.
        if (reasons[i] == nullptr) {
            EXPECT_EQ(std::string(bench.state->Transcript), complete);
            EXPECT_EQ(bench.board.process.WaitForExit(std::chrono::seconds(30)), 0)
                << bench.board.process.Stderr();
        } else {
            EXPECT_EQ(std::string(bench.state->ErrorText), reasons[i]);
            EXPECT_NE(log.find(reasons[i]), std::string::npos);
        }
    }
}

}  // namespace

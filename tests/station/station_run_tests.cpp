// One board's run on a station's slot, through the scripted port: a give-up that reaches the
// slot in the instant its run ends leaves the outcome the run reached, in the slot's outcome
// and in the record alike; a give-up that ends the run makes it "not finished".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "records/run_record.h"
#include "station/station_run.h"
#include "tests/support/exchange_texts.h"
#include "tests/support/scripted_port.h"

namespace {

namespace fs = std::filesystem;

std::string Segment(uint32_t number, uint32_t size, char fill) {
    return LittleEndian(number) + LittleEndian(size) + std::string(size, fill);
}

// What the front end observes of the run: its record, and a hook for the message the run
// shows at its end (the success's or the failure's), while the run still belongs to the slot.
class RecordingFront : public StationFront {
public:
    void SlotChanged(int, SlotEvent) override {}
    std::unique_ptr<RunObserver> ObserveRun(int slot) override {
        return std::make_unique<Observer>(*this, slot);
    }

    std::function<void(const std::string&)> onMessage;
    nlohmann::ordered_json record;

private:
    class Observer : public RunRecorder {
    public:
        Observer(RecordingFront& front, int slot) : RunRecorder(slot), front_(front) {}
        void Message(const std::string& text) override {
            if (front_.onMessage) {
                front_.onMessage(text);
            }
        }
        void RunEnded(const RunEnd& end) override {
            RunRecorder::RunEnded(end);
            front_.record = Record();
        }

    private:
        RecordingFront& front_;
    };
};

class StationRunTest : public testing::Test {
protected:
    void SetUp() override {
        ScriptedPort::Instance().Reset();
        folder_ = fs::temp_directory_path() /
                  ("repairveld-station-run-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(folder_);
        std::ofstream((folder_ / "image_repair.bin").string(), std::ios::binary)
            << Segment(1, 250, 'a') << Segment(2, 1000, 'b') << Segment(3, 37, 'c');
        setup_.exeFolder = (folder_ / "").string();
        setup_.imagePath = (folder_ / "image_repair.bin").string();
        setup_.answerAtOnce = true;
        setup_.program = "station_run_tests";
        hooks_.changed = [](int, SlotEvent) {};
    }
    void TearDown() override {
        fs::remove_all(folder_);
        ScriptedPort::Instance().Reset();
    }

    SlotOutcome Run(StationSlot& slot) {
        StationRuns runs(setup_, front_);
        return runs.Run(slot, ScriptedPort::Instance().Open("COM3"), "COM3");
    }

    fs::path folder_;
    StationRunSetup setup_;
    SlotHooks hooks_;
    RecordingFront front_;
};

TEST_F(StationRunTest, GiveUpAfterTheRunEndedLeavesItsOutcome) {
    struct Case {
        const char* name;
        const char* prompts;  // what the board says before it falls silent
        const char* message;  // the run's last message, at which the give-up comes
        SlotOutcome::Kind kind;
        const char* outcome;  // as the record names it
    };
    const Case cases[] = {
        {"repaired", kBoardPrompts, u8"Прошика ПО ОК", SlotOutcome::Kind::Repaired, "repaired"},
        {"failed on its own", "55RX", u8"Ошибка записи данных", SlotOutcome::Kind::Failed,
         "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort::Instance().Reset();
        ScriptedPort::Instance().AddBytes(c.prompts);
        PortSelector place;
        place.name = "COM3";
        StationSlot slot(1, place, hooks_);
        front_.onMessage = [&](const std::string& text) {
            if (text == c.message) {
                slot.AbandonRun();
            }
        };

        const SlotOutcome outcome = Run(slot);

        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(front_.record["outcome"], c.outcome);
    }
}

TEST_F(StationRunTest, GiveUpThatEndsTheRunMakesItNotFinished) {
    ScriptedPort::Instance().AddBytes(kBoardPrompts);
    PortSelector place;
    place.name = "COM3";
    StationSlot slot(1, place, hooks_);
    // The run waits for the keys: the give-up comes while it asks.
    setup_.answerAtOnce = false;
    front_.onMessage = nullptr;
    std::thread operatorGivesUp([&] {
        while (!slot.Asking()) {
            std::this_thread::yield();
        }
        slot.AbandonRun();
    });

    const SlotOutcome outcome = Run(slot);
    operatorGivesUp.join();

    EXPECT_EQ(outcome.kind, SlotOutcome::Kind::NotFinished);
    EXPECT_EQ(front_.record["outcome"], "not finished");
}

}  // namespace

// The pace of a row's changes: while a run goes on its rate and time left change once a
// second and its bar by whole pixels; the run's end, a prompt and every other change show
// at once.
#include <gtest/gtest.h>

#include "bench/row_pace.h"

namespace {

using std::chrono::milliseconds;

RowView Running(int bar, const char* timing) {
    RowView view;
    view.state = u8"Основной образ";
    view.tone = RowTone::Working;
    view.running = true;
    view.barPermille = bar;
    view.timing = timing;
    return view;
}

constexpr int kBarPixels = 105;  // a bar of 70 dialog units at 96 dpi

TEST(RowPace, ARunningRowsFiguresChangeOnceASecondAndItsBarByPixels) {
    const SteadyTime start = std::chrono::steady_clock::now();
    RowPace pace;
    EXPECT_EQ(pace.Next(Running(100, u8"11490 Б/с, осталось 1:20"), start, kBarPixels).timing,
              u8"11490 Б/с, осталось 1:20");

    // 0.1 s later: a new rate and a bar 3 ‰ on, the same 10 pixels filled.
    RowView shown = pace.Next(Running(103, u8"11502 Б/с, осталось 1:20"), start + milliseconds(100),
                              kBarPixels);
    EXPECT_EQ(shown.timing, u8"11490 Б/с, осталось 1:20");
    EXPECT_EQ(shown.barPermille, 100);

    // A pixel more: the bar moves, the figures still wait for their second.
    shown = pace.Next(Running(115, u8"11510 Б/с, осталось 1:19"), start + milliseconds(900),
                      kBarPixels);
    EXPECT_EQ(shown.barPermille, 115);
    EXPECT_EQ(shown.timing, u8"11490 Б/с, осталось 1:20");

    shown = pace.Next(Running(116, u8"11511 Б/с, осталось 1:19"), start + milliseconds(1000),
                      kBarPixels);
    EXPECT_EQ(shown.timing, u8"11511 Б/с, осталось 1:19");
    shown = pace.Next(Running(117, u8"11515 Б/с, осталось 1:19"), start + milliseconds(1500),
                      kBarPixels);
    EXPECT_EQ(shown.timing, u8"11511 Б/с, осталось 1:19");

    // A run on a slot in doubt, amber, keeps the same pace.
    RowView doubtful = Running(117, u8"11520 Б/с, осталось 1:18");
    doubtful.tone = RowTone::Doubtful;
    doubtful.doubtful = true;
    shown = pace.Next(doubtful, start + milliseconds(1600), kBarPixels);
    EXPECT_EQ(shown.timing, u8"11511 Б/с, осталось 1:19");
    EXPECT_EQ(shown.tone, RowTone::Doubtful);
}

TEST(RowPace, TheRunsEndAndAPromptShowAtOnce) {
    const SteadyTime start = std::chrono::steady_clock::now();
    RowPace pace;
    pace.Next(Running(998, u8"11520 Б/с, осталось 0:00"), start, kBarPixels);

    RowView asking = Running(999, "");
    asking.state = u8"Отпустите клавишу POWER и SA2";
    asking.tone = RowTone::Asking;
    asking.asking = true;
    asking.running = false;
    EXPECT_EQ(pace.Next(asking, start + milliseconds(100), kBarPixels), asking);

    pace.Next(Running(999, u8"11520 Б/с, осталось 0:00"), start + milliseconds(200), kBarPixels);
    RowView passed;
    passed.state = u8"Снимите плату · PASS";
    passed.tone = RowTone::Passed;
    passed.barPermille = 1000;
    passed.timing = u8"за 1:31";
    EXPECT_EQ(pace.Next(passed, start + milliseconds(300), kBarPixels), passed);
}

}  // namespace

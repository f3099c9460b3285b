// A slot's row in the bench window, state by state: the words, how they stand out, the bar
// and the time; the totals line; the adapter in a few words; how a ticked port is kept.
#include <gtest/gtest.h>

#include "bench/kept_port.h"
#include "bench/row_view.h"

namespace {

using std::chrono::seconds;

// Builds a slot in the given phase on a port named with the Windows device-namespace prefix, so
// every case also checks that the row shows the bare "COM21".
SlotStatus Slot(int number, SlotPhase phase) {
    SlotStatus slot;
    slot.number = number;
    slot.portName = "\\\\.\\COM21";
    slot.phase = phase;
    return slot;
}

// A slot after a run whose outcome took 7.4 seconds and whose progress stopped at 32500 of 44845
// bytes: 32500 * 1000 / 44845 = 724.7, which the cases expect as 724.
SlotStatus AfterRun(SlotOutcome::Kind kind, const std::string& reason, SlotPhase phase) {
    SlotStatus slot = Slot(1, phase);
    slot.hasOutcome = true;
    slot.lastOutcome = SlotOutcome{kind, reason, 7.4};
    slot.progress.bytesSent = 32500;
    slot.progress.bytesTotal = 44845;
    return slot;
}

TEST(RowView, EveryStateInWordsWithItsTone) {
    const SteadyTime now = std::chrono::steady_clock::now();
    SlotStatus asking = Slot(11, SlotPhase::Asking);
    SlotStatus heldBySlot = Slot(2, SlotPhase::Busy);
    // The Busy slot is held by another slot of the bench, slot 12, rather than by another program,
    // and its words change with that.
    heldBySlot.heldBySlot = 12;
    // Only this slot carries a key prompt; in the cases its row shows the prompt as its whole
    // state.
    asking.keyPrompt = u8"Отпустите клавишу POWER и SA2";
    const struct {
        SlotStatus slot;
        const char* state;
        RowTone tone;
        // The bar in permille, 0 to 1000.
        int bar;
        const char* timing;
    } cases[] = {
        {Slot(1, SlotPhase::Starting), u8"Проверка порта", RowTone::Plain, 0, ""},
        {Slot(1, SlotPhase::Absent), u8"Нет адаптера", RowTone::Quiet, 0, ""},
        {Slot(1, SlotPhase::Busy), u8"Порт занят другой программой", RowTone::Quiet, 0, ""},
        {heldBySlot, u8"Порт занят слотом c", RowTone::Quiet, 0, ""},
        {Slot(1, SlotPhase::Waiting), u8"Ждёт плату", RowTone::Plain, 0, ""},
        {Slot(1, SlotPhase::Stopped), u8"Остановлен", RowTone::Quiet, 0, ""},
        {asking, u8"Отпустите клавишу POWER и SA2", RowTone::Asking, 0, ""},
        {AfterRun(SlotOutcome::Kind::Repaired, "", SlotPhase::Settling), u8"Снимите плату · PASS",
         RowTone::Passed, 1000, u8"за 0:07"},
        {AfterRun(SlotOutcome::Kind::Failed, "Timeout error", SlotPhase::Waiting),
         u8"Ждёт плату · FAIL: Timeout error", RowTone::Failed, 724, u8"за 0:07"},
        {AfterRun(SlotOutcome::Kind::NotFinished, u8"прервано оператором", SlotPhase::Stopped),
         u8"Остановлен · FAIL: прервано оператором", RowTone::Failed, 724, u8"за 0:07"},
    };
    // In these cases only the Repaired outcome fills the bar to 1000; the failed and unfinished
    // runs keep the 724 they reached, and each finished run shows its 7.4 s as 0:07. The phases
    // without an outcome show no bar and no time.
    for (const auto& c : cases) {
        const RowView view = MakeRowView(c.slot, now);
        EXPECT_EQ(view.state, c.state);
        EXPECT_EQ(view.tone, c.tone) << c.state;
        EXPECT_EQ(view.barPermille, c.bar) << c.state;
        EXPECT_EQ(view.timing, c.timing) << c.state;
        // The asking flag is expected to be set exactly when the tone is Asking.
        EXPECT_EQ(view.asking, c.tone == RowTone::Asking) << c.state;
        EXPECT_EQ(view.port, "COM21");
    }
    EXPECT_EQ(MakeRowView(asking, now).key, "b");
}

// The bar and the time left follow what the line has carried, never more than its rate.
TEST(RowView, ARunInProgressShowsTheLine) {
    SlotStatus slot = Slot(1, SlotPhase::Running);
    const SteadyTime start = std::chrono::steady_clock::now();
    slot.runStarted = start;
    slot.line.Start(start);
    // 2500 + 30000 + 12345 = 44845, the same total as bytesTotal below.
    slot.image.segmentsKnown = true;
    slot.image.segmentSizes[0] = 2500;
    slot.image.segmentSizes[1] = 30000;
    slot.image.segmentSizes[2] = 12345;
    slot.progress.time = start + seconds(1);
    slot.progress.stage = RunStage::MainImage;
    slot.progress.bytesSent = 30000;  // written into a buffer, far ahead of the line
    slot.progress.bytesTotal = 44845;
    // The line learns that 30000 bytes were reported one second after the run started.
    slot.line.Update(slot.progress.time, slot.progress.bytesSent);

    // A second after the report the line has carried one second's worth of it.
    const RowView view = MakeRowView(slot, start + seconds(2));
    EXPECT_EQ(view.state, u8"Основной образ");
    EXPECT_EQ(view.tone, RowTone::Working);
    // The bar follows the 11520 bytes the line could carry, not the 30000 written: 11520 * 1000 /
    // 44845 = 256.9, which integer division makes 256.
    EXPECT_EQ(view.barPermille, 11520 * 1000 / 44845);
    // 44845 - 11520 = 33325 bytes remain; at 11520 bytes a second that is 2.9 s, shown as 0:03.
    EXPECT_EQ(view.timing, u8"11520 Б/с, осталось 0:03");
}

// A slot in doubt says why right after what to do, in amber; a board that failed there is to
// be tried elsewhere, also once the slot was checked; a prompt stays a prompt alone.
TEST(RowView, ASlotInDoubtSaysWhyAndWhatToDoWithItsBoard) {
    const std::string why =
        u8"Проверьте кабель и адаптер: 3 неудачи подряд, все до первого ответа платы; на "
        u8"других слотах 1 из 24";
    // Judging by how the three cases use them, the fields are: in doubt, the reason, and whether
    // the board should be tried on another slot. checkedRetry keeps the retry advice although the
    // doubt is gone.
    const SlotCaution doubt{true, why, false};
    const SlotCaution doubtAndRetry{true, why, true};
    const SlotCaution checkedRetry{false, "", true};
    // Takes the slot by value, so each case gets its own copy with only the caution changed.
    const auto with = [](SlotStatus slot, SlotCaution caution) {
        slot.caution = caution;
        return slot;
    };
    // The FAIL part that a failed outcome adds after the advice.
    const std::string wrong = u8"FAIL: Error BootID receive = '?'";
    const std::string retry = u8"Плату стоит повторить на другом слоте";
    // A running slot in doubt keeps the Doubtful tone, yet its row is not expected to be wide.
    SlotStatus running = Slot(1, SlotPhase::Running);
    running.runStarted = std::chrono::steady_clock::now();
    running.progress.stage = RunStage::MainImage;
    SlotStatus asking = Slot(1, SlotPhase::Asking);
    asking.keyPrompt = u8"Отпустите клавишу POWER и SA2";
    const struct {
        SlotStatus slot;
        std::string state;
        RowTone tone;
        bool doubtful;
        bool wide;
    } cases[] = {
        {with(Slot(1, SlotPhase::Waiting), doubt), u8"Ждёт плату · " + why, RowTone::Doubtful, true,
         true},
        {with(
             AfterRun(SlotOutcome::Kind::Failed, "Error BootID receive = '?'", SlotPhase::Settling),
             doubtAndRetry),
         u8"Снимите плату · " + why + u8" · " + retry + u8" · " + wrong, RowTone::Doubtful, true,
         true},
        {with(AfterRun(SlotOutcome::Kind::Failed, "Error BootID receive = '?'", SlotPhase::Held),
              doubtAndRetry),
         u8"Не берёт платы до проверки · " + why + u8" · " + retry + u8" · " + wrong,
         RowTone::Doubtful, true, true},
        {with(AfterRun(SlotOutcome::Kind::Failed, "Error BootID receive = '?'", SlotPhase::Waiting),
              checkedRetry),
         u8"Ждёт плату · " + retry + u8" · " + wrong, RowTone::Failed, false, false},
        {with(running, doubt), u8"Основной образ · " + why, RowTone::Doubtful, true, false},
        {with(asking, doubt), u8"Отпустите клавишу POWER и SA2", RowTone::Asking, false, false},
    };
    // In the expected states the parts come in a fixed order, joined by " · ": the phase's words,
    // the reason for doubt, the retry advice, then the FAIL text.
    const SteadyTime now = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        const RowView view = MakeRowView(c.slot, now);
        EXPECT_EQ(view.state, c.state);
        EXPECT_EQ(view.tone, c.tone) << c.state;
        EXPECT_EQ(view.doubtful, c.doubtful) << c.state;
        // In these cases Wide is true only for a doubtful slot that is not running and not asking.
        EXPECT_EQ(view.Wide(), c.wide) << c.state;
    }
}

TEST(RowView, TotalsWithTheDecimalCommaAndWhileStopping) {
    StationTotals totals;
    totals.repaired = 5;
    totals.failed = 2;
    totals.hours = 0.5;
    // 5 repaired boards in 0.5 h give 10,0 an hour; the 2 failed boards do not count toward the
    // rate. The 0.5 h is shown as 30:00.
    EXPECT_EQ(TotalsText(totals, false),
              u8"Исправлено: 5 · Ошибок: 2 · Плат в час: 10,0 · С начала: 30:00");
    // When the station is stopping, a note is appended after the elapsed time.
    EXPECT_EQ(TotalsText(totals, true),
              u8"Исправлено: 5 · Ошибок: 2 · Плат в час: 10,0 · С начала: 30:00 · "
              u8"Остановка: ждём начатые платы");
}

// Boards an hour only once ten minutes have passed or five boards have ended.
TEST(RowView, TheRateAnHourOnlyOnceItMeansSomething) {
    // Walked through: {3,1,599} has 4 ended boards and is one second short of ten minutes, so it
    // shows a dash; {0,0,600} reaches ten minutes and shows 0,0; {4,1,60} has 5 ended boards and
    // shows 4 repaired × 60 = 240,0; {1,0,720} shows 1 / 0.2 h = 5,0.
    const struct {
        int repaired;
        int failed;
        double seconds;
        const char* rate;
    } cases[] = {
        {0, 0, 0, u8"—"},     {2, 0, 11, u8"—"},     {3, 1, 599, u8"—"},
        {0, 0, 600, u8"0,0"}, {4, 1, 60, u8"240,0"}, {1, 0, 720, u8"5,0"},
    };
    for (const auto& c : cases) {
        StationTotals totals;
        totals.repaired = c.repaired;
        totals.failed = c.failed;
        // Elapsed time goes in as hours, so 720 seconds become 0.2.
        totals.hours = c.seconds / 3600;
        const std::string text = TotalsText(totals, false);
        // The label before the rate and the " · " after it pin the whole number, so "5,0" cannot
        // match inside a longer rate such as "15,0".
        EXPECT_NE(text.find(u8"Плат в час: " + std::string(c.rate) + u8" · "), std::string::npos)
            << text;
    }
}

// A USB adapter on COM7 with fixed vendor and product numbers; only its serial number and its
// socket vary between calls.
PortIdentity Usb(const std::string& serial, const std::string& location) {
    PortIdentity port;
    port.name = "\\\\.\\COM7";
    port.kind = PortIdentity::Kind::Usb;
    port.vendorId = 0x0403;
    port.productId = 0x6001;
    port.friendlyName = "USB Serial Port (COM7)";
    port.serialNumber = serial;
    port.location = location;
    return port;
}

// Identical adapters are told apart by their serial number, else by their socket.
TEST(RowView, TheAdapterInAFewWordsAndHowATickedPortIsKept) {
    // When both a serial number and a socket are known, the serial number is the one shown.
    EXPECT_EQ(AdapterWords(Usb("A12345", "1-1.3")),
              u8"USB Serial Port (COM7) · 0403:6001 · № A12345");
    // Without a serial number, the socket identifies the adapter.
    EXPECT_EQ(AdapterWords(Usb("", "1-1.3")),
              u8"USB Serial Port (COM7) · 0403:6001 · гнездо 1-1.3");
    // A UART port has no USB numbers; only its description is shown.
    PortIdentity uart;
    uart.name = "COM1";
    uart.kind = PortIdentity::Kind::Uart;
    uart.description = "Communications Port";
    EXPECT_EQ(AdapterWords(uart), "Communications Port");

    // The kept string falls back through serial number, socket and port name in turn; the UART
    // case keeps its name.
    const struct {
        PortIdentity port;
        const char* kept;
    } cases[] = {
        {Usb("A12345", "1-1.3"), "usb:0403:6001:A12345"},
        {Usb("", "1-1.3"), "location:1-1.3"},
        {Usb("", ""), "\\\\.\\COM7"},
        {uart, "COM1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeptPort(c.port), c.kept);
        // A kept string must match the port it was made from, so a ticked port is found again.
        EXPECT_TRUE(KeptPortMatches(c.kept, c.port)) << c.kept;
    }
    // The same vendor and product with another serial number is a different adapter.
    EXPECT_FALSE(KeptPortMatches("usb:0403:6001:B999", Usb("A12345", "1-1.3")));
    // Without serial numbers, another socket is a different adapter.
    EXPECT_FALSE(KeptPortMatches("location:1-1.4", Usb("", "1-1.3")));
}

}  // namespace

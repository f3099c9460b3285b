// The station as the console shows it: a slot's state in words on its line and in the plain
// lines off a terminal. A slot that has not looked at its port yet says so, never that its
// adapter is missing; the port of an adapter of several is named with its interface.
#include <gtest/gtest.h>

#include <string>

#include "console/station_keys.h"
#include "console/station_screen.h"
#include "console/text_fit.h"

namespace {

constexpr int kColumns = 200;

SlotStatus Slot(SlotPhase phase) {
    SlotStatus slot;
    slot.number = 1;
    slot.portName = "COM3";
    slot.phase = phase;
    return slot;
}

std::string StateOf(const SlotStatus& slot) {
    return FormatSlotLine(slot, SteadyTime(), SlotPartColumns(slot), kColumns).state;
}

TEST(StationScreen, EachPhaseInItsOwnWords) {
    const struct {
        SlotPhase phase;
        const char* words;
    } cases[] = {
        {SlotPhase::Starting, u8"смотрит порт"},
        {SlotPhase::Absent, u8"нет адаптера"},
        {SlotPhase::Busy, u8"порт занят другой программой"},
        {SlotPhase::Settling, u8"снимите плату"},
        {SlotPhase::Waiting, u8"ждёт плату"},
        {SlotPhase::Held, u8"не берёт платы до проверки"},
        {SlotPhase::Stopped, u8"остановлен"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StateOf(Slot(c.phase)), c.words);
    }
    // A port that two places lead to is held by the other slot, not by another program.
    SlotStatus held = Slot(SlotPhase::Busy);
    held.heldBySlot = 10;
    EXPECT_EQ(StateOf(held), u8"порт занят слотом a");
    EXPECT_EQ(SlotEventLine(held, SlotEvent::Busy), u8"1 COM3: порт занят слотом a");
}

// Off a terminal a line is printed for what happened; a slot is added before it has looked
// at its port, and says nothing of an adapter then.
TEST(StationScreen, PlainLinesTellWhatHappened) {
    const struct {
        SlotPhase phase;
        SlotEvent event;
        const char* line;
    } cases[] = {
        {SlotPhase::Starting, SlotEvent::Added, u8"1 COM3: слот"},
        {SlotPhase::Starting, SlotEvent::Redrawn, ""},
        {SlotPhase::Absent, SlotEvent::Absent, u8"1 COM3: нет адаптера"},
        {SlotPhase::Waiting, SlotEvent::Waiting, u8"1 COM3: ждёт плату"},
        {SlotPhase::Running, SlotEvent::Started, u8"1 COM3: плата найдена, прошивка"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SlotEventLine(Slot(c.phase), c.event), c.line);
    }
}

TEST(StationScreen, ThePortOfAnAdapterOfSeveralIsNamedWithItsInterface) {
    SlotStatus slot = Slot(SlotPhase::Waiting);
    slot.identity.kind = PortIdentity::Kind::Usb;
    slot.identity.vendorId = 0x0403;
    slot.identity.productId = 0x6011;
    slot.identity.serialNumber = "FT4ABCDE";
    slot.identity.location = "1-1.5";
    slot.identity.interfaceNumber = 2;
    const SlotLine line = FormatSlotLine(slot, SteadyTime(), SlotPartColumns(slot), kColumns);
    EXPECT_EQ(line.slot, u8"1 COM3 0403:6011 FT4ABCDE @1-1.5 интерфейс 2");
    // Narrower, the interface is what stays of the adapter.
    EXPECT_EQ(FormatSlotLine(slot, SteadyTime(), SlotPartColumns(slot), 66).slot,
              u8"1 COM3 интерфейс 2    ");
    EXPECT_EQ(SlotEventLine(slot, SlotEvent::Added),
              u8"1 COM3: слот 0403:6011 FT4ABCDE @1-1.5 интерфейс 2");

    slot.identity.interfaceNumber = -1;
    EXPECT_EQ(SlotEventLine(slot, SlotEvent::Added), u8"1 COM3: слот 0403:6011 FT4ABCDE @1-1.5");
}

// A slot whose cable or adapter is in doubt: why, under its line, in lines that fit the
// terminal, with the keys that tell it was checked; the board that failed there is to be
// tried on another slot, on the slot's line and in the plain line of its end.
constexpr char kCaution[] =
    u8"Проверьте кабель и адаптер: 3 неудачи подряд, все до первого "
    u8"ответа платы; на других слотах 1 из 24";

SlotStatus Suspect(SlotPhase phase) {
    SlotStatus slot = Slot(phase);
    slot.number = 3;
    slot.caution.suspect = true;
    slot.caution.words = kCaution;
    slot.caution.retryLast = true;
    slot.hasOutcome = true;
    slot.lastOutcome = SlotOutcome{SlotOutcome::Kind::Failed, u8"нет ответа", 3};
    return slot;
}

TEST(StationScreen, SuspectSlotSaysWhyAndHowToClearItWithinTheWidth) {
    const SlotStatus slot = Suspect(SlotPhase::Waiting);
    for (const int columns : {79, 50}) {
        const std::vector<std::string> lines = CautionLines(slot, columns);
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(DisplayColumns(line), columns) << line;
            EXPECT_EQ(line.rfind("  ", 0), 0u) << "indented under the slot's line";
            joined += line.substr(2) + " ";
        }
        // The keys stay together on one line.
        EXPECT_NE(lines.back().find(u8"проверено:\u00a0v,\u00a0затем\u00a03"), std::string::npos);
        EXPECT_EQ(joined, std::string(kCaution) + u8" · проверено:\u00a0v,\u00a0затем\u00a03 ");
    }
    SlotStatus held = slot;
    held.held = true;
    std::string joined;
    for (const std::string& line : CautionLines(held, 79)) {
        joined += line.substr(2) + " ";
    }
    EXPECT_NE(joined.find(u8"· слот не берёт платы до проверки · проверено:\u00a0v,"),
              std::string::npos)
        << joined;
    SlotStatus cleared = slot;
    cleared.caution = SlotCaution();
    EXPECT_TRUE(CautionLines(cleared, 79).empty());
}

TEST(StationScreen, BoardFailedOnSuspectSlotIsToBeTriedElsewhere) {
    const SlotStatus slot = Suspect(SlotPhase::Waiting);
    EXPECT_EQ(StateOf(slot),
              u8"FAIL нет ответа 0:03 · Плату стоит повторить на другом слоте · "
              u8"ждёт плату");
    EXPECT_EQ(FormatSlotLine(slot, SteadyTime(), SlotPartColumns(slot), 60).state,
              u8"FAIL нет ответа 0:03 · повторить на другом слоте");
    EXPECT_EQ(SlotEventLine(slot, SlotEvent::Ended),
              u8"3 COM3: FAIL нет ответа 0:03 · Плату стоит повторить на другом слоте");
    EXPECT_EQ(SlotEventLine(slot, SlotEvent::Suspect),
              std::string(u8"3 COM3: ") + kCaution + u8" · проверено: v, затем 3");
    EXPECT_EQ(SlotEventLine(Slot(SlotPhase::Held), SlotEvent::Held),
              u8"1 COM3: не берёт платы до проверки");

    SlotStatus repaired = slot;
    repaired.lastOutcome = SlotOutcome{SlotOutcome::Kind::Repaired, "", 60};
    EXPECT_EQ(SlotEventLine(repaired, SlotEvent::Ended), u8"3 COM3: PASS 1:00");
}

// v and a slot's key tell the slot was checked; any other key after v only cancels it.
TEST(StationKeys, CheckedKeyThenSlotKeyNamesTheSlot) {
    StationKeys keys;
    const std::vector<StationKey> taken = keys.Take("1v3\nvxv");
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].kind, StationKey::Kind::Prompt);
    EXPECT_EQ(taken[0].key, '1');
    EXPECT_EQ(taken[1].kind, StationKey::Kind::Checked);
    EXPECT_EQ(taken[1].slot, 3);
    EXPECT_EQ(taken[2].key, '\n');
    // The v last pressed waits for its slot's key in the next keys.
    const std::vector<StationKey> next = keys.Take("g");
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].kind, StationKey::Kind::Checked);
    EXPECT_EQ(next[0].slot, 16);
}

}  // namespace

// The rate an hour follows the bench window's rule: a figure from a few seconds says nothing.
TEST(StationScreen, TheTotalsLineGivesTheRateOnlyOnceItMeansSomething) {
    StationTotals totals;
    totals.repaired = 2;
    totals.hours = 11.0 / 3600;
    EXPECT_EQ(FormatTotalsLine(totals, StationState::Ended, 80),
              u8"исправлено 2, ошибок 0 · — плат/ч");
    totals.repaired = 5;
    totals.hours = 0.5;
    EXPECT_EQ(FormatTotalsLine(totals, StationState::Ended, 80),
              u8"исправлено 5, ошибок 0 · 10.0 плат/ч");
}

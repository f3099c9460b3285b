// The station as the console shows it: a slot's state in words on its line and in the plain
// lines off a terminal. A slot that has not looked at its port yet says so, never that its
// adapter is missing; the port of an adapter of several is named with its interface.
#include <gtest/gtest.h>

#include <string>

#include "console/station_screen.h"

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

}  // namespace

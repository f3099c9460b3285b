#include "bench/bench_keys.h"

#include "station/station_slot.h"

namespace {

// Windows' numbers of the keys, which the portable code cannot take from its headers.
constexpr unsigned kEnter = 0x0D;
constexpr unsigned kNumpad1 = 0x61;
constexpr unsigned kNumpad9 = 0x69;

// The slot key a key stands for: '1' to '9', 'a' to 'g'; '\0' for none.
char SlotKeyOf(unsigned virtualKey) {
    if (virtualKey >= '1' && virtualKey <= '9') {
        return static_cast<char>(virtualKey);
    }
    if (virtualKey >= kNumpad1 && virtualKey <= kNumpad9) {
        return static_cast<char>('1' + (virtualKey - kNumpad1));
    }
    if (virtualKey >= 'A' && virtualKey <= 'G') {
        return static_cast<char>('a' + (virtualKey - 'A'));
    }
    return '\0';
}

}  // namespace

KeyChoice ChooseKeyUse(unsigned virtualKey, bool controlOrAlt, bool shift, int rows,
                       bool anyRowAsking) {
    if (controlOrAlt) {
        return KeyChoice{};
    }
    if (virtualKey == kEnter) {
        return anyRowAsking ? KeyChoice{KeyUse::AnswerTheAsking, 0} : KeyChoice{};
    }
    const char key = SlotKeyOf(virtualKey);
    if (key == '\0') {
        return KeyChoice{};
    }
    const int slot = SlotOfKey(key);
    if (slot > rows) {
        return KeyChoice{KeyUse::Swallow, 0};
    }
    return KeyChoice{shift ? KeyUse::CheckedSlot : KeyUse::AnswerSlot, slot};
}

// The bench's watch of its slots as the operator sees it: four slots, the fourth behind boards
// that always fail at an early prompt. Its row turns amber with words by its third failure,
// the other rows never; «Проверено» (its button, or Shift with the slot's key) clears it; with
// /hold the row takes no board until then, and takes one again after.
#include <windows.h>

#include <string>

#include "tests/uidriver/app_windows.h"
#include "tests/uidriver/bench_session.h"

namespace {

const wchar_t kCaution[] = L"Проверьте кабель и адаптер: ";
const wchar_t kHeld[] = L"Не берёт платы до проверки";
const wchar_t kRetry[] = L"Плату стоит повторить на другом слоте";

constexpr int kRowFirst = 1100;
constexpr int kPartsPerRow = 10;
constexpr int kStatePart = 3;
constexpr int kCheckedPart = 8;
constexpr int kGiveUpButton = 1402;
constexpr int kBadSlot = 4;

constexpr DWORD kTurnsSuspectMs = 120000;
constexpr DWORD kUiReactionMs = 15000;
// Long enough for a free slot to take several boards of this bench.
constexpr DWORD kHeldForMs = 5000;

bool Holds(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// The records of `slot` in the records file so far, and of every slot.
int SlotRecords(const std::wstring& path, int slot, int* all) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    *all = 0;
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    const std::string compact = "\"slot\":" + std::to_string(slot) + ",";
    const std::string spaced = "\"slot\": " + std::to_string(slot) + ",";
    int count = 0;
    size_t begin = 0;
    for (size_t end = text.find('\n'); end != std::string::npos;
         begin = end + 1, end = text.find('\n', begin)) {
        const std::string line = text.substr(begin, end - begin);
        ++*all;
        count += line.find(compact) != std::string::npos || line.find(spaced) != std::string::npos
                     ? 1
                     : 0;
    }
    return count;
}

}  // namespace

// The caution turns up on the bad slot's row within its three failures, and on no other row.
bool BenchSession::AwaitSuspect() {
    report_.Note(L"-- row 4's boards fail at an early prompt, again and again");
    std::wstring seen;
    std::wstring other;
    int failures = 0;
    int all = 0;
    const bool turned = WaitFor(
        [&] {
            for (int slot = 1; slot < kBadSlot; ++slot) {
                std::wstring state;
                if (ReadText(Control(slot, kStatePart), &state) && Holds(state, kCaution)) {
                    other = L"row " + std::to_wstring(slot) + L": " + state;
                }
            }
            failures = SlotRecords(options_.records, kBadSlot, &all);
            return ReadText(Control(kBadSlot, kStatePart), &seen) && Holds(seen, kCaution);
        },
        kTurnsSuspectMs);
    report_.Check(other.empty(), L"no other row is in doubt", other);
    if (!report_.Check(turned, L"row 4 asks to check its cable and adapter", seen)) {
        return false;
    }
    report_.Check(failures <= 3, L"row 4 turned by its third failure (" +
                                     std::to_wstring(failures) + L" recorded, " +
                                     std::to_wstring(all) + L" runs in all)");
    report_.Check(IsWindowVisible(Control(kBadSlot, kCheckedPart)) != FALSE,
                  L"row 4 shows «Проверено»");
    return true;
}

// Shift and the slot's key, as the keyboard sends them to the window in front.
void BenchSession::PressShiftWithSlotKey(int slot) {
    SetForegroundWindow(main_);
    INPUT keys[4] = {};
    const WORD key = static_cast<WORD>('0' + slot);
    const WORD order[4][2] = {
        {VK_SHIFT, 0}, {key, 0}, {key, KEYEVENTF_KEYUP}, {VK_SHIFT, KEYEVENTF_KEYUP}};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i][0];
        keys[i].ki.dwFlags = order[i][1];
    }
    SendInput(4, keys, sizeof(INPUT));
}

bool BenchSession::AwaitCleared(const std::wstring& how) {
    std::wstring state;
    const bool cleared = WaitFor(
        [&] {
            return ReadText(Control(kBadSlot, kStatePart), &state) && !Holds(state, kCaution) &&
                   !Holds(state, kHeld);
        },
        kUiReactionMs);
    return report_.Check(cleared, how + L" clears row 4's doubt", state);
}

bool BenchSession::PlayWatch(bool hold) {
    if (!AwaitSuspect()) {
        return false;
    }
    std::wstring state;
    ReadText(Control(kBadSlot, kStatePart), &state);
    report_.Check(Holds(state, kRetry), L"row 4's last board is to be tried on another slot",
                  state);
    if (!hold) {
        points_.Take(L"bench-watch");
        report_.Note(L"-- Shift+4: «Проверено» by the keyboard");
        PressShiftWithSlotKey(kBadSlot);
        return AwaitCleared(L"Shift+4") && CloseGivingUp();
    }
    report_.Note(L"-- /hold: row 4 takes no board until «Проверено»");
    const bool held = WaitFor(
        [&] { return ReadText(Control(kBadSlot, kStatePart), &state) && Holds(state, kHeld); },
        kUiReactionMs);
    report_.Check(held, L"row 4 says it takes no boards until checked", state);
    points_.Take(L"bench-watch");
    int allBefore = 0;
    const int before = SlotRecords(options_.records, kBadSlot, &allBefore);
    Sleep(kHeldForMs);
    int allAfter = 0;
    const int after = SlotRecords(options_.records, kBadSlot, &allAfter);
    report_.Check(after == before && allAfter > allBefore,
                  L"row 4 took no board while the others went on",
                  L"row 4: " + std::to_wstring(before) + L" then " + std::to_wstring(after) +
                      L" runs; the bench: " + std::to_wstring(allBefore) + L" then " +
                      std::to_wstring(allAfter));
    Press(Control(kBadSlot, kCheckedPart));
    if (!AwaitCleared(L"«Проверено»")) {
        return false;
    }
    int all = 0;
    report_.Check(WaitFor([&] { return SlotRecords(options_.records, kBadSlot, &all) > after; },
                          kTurnsSuspectMs),
                  L"row 4 takes a board again once checked");
    return CloseGivingUp();
}

// Boards keep coming on every slot: the bench is closed giving up the runs in progress.
bool BenchSession::CloseGivingUp() {
    report_.Note(L"-- Escape, giving up the boards in progress");
    PressEscape(main_);
    const DWORD id = app_.Id();
    HWND question = nullptr;
    WaitFor(
        [&] {
            question = FindOtherDialog(id, main_);
            return question != nullptr || !app_.Running();
        },
        kUiReactionMs);
    if (question != nullptr) {
        Press(GetDlgItem(question, kGiveUpButton));
    }
    if (!report_.Check(app_.WaitForExit(kTurnsSuspectMs), L"the bench closes")) {
        return false;
    }
    return report_.Check(app_.ExitCode() == 1, L"the exit code is 1: boards failed",
                         std::to_wstring(app_.ExitCode()));
}

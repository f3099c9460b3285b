// The words are UTF-8 literals, like the status line's: they go to a UTF-8 terminal.
#include "console/station_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/status_line.h"
#include "console/text_fit.h"
#include "observe/duration_text.h"
#include "serial/port_identity_text.h"
#include "station/slot_progress.h"

namespace {

constexpr int kShortestBar = 6;
constexpr char kCautionIndent[] = "  ";
constexpr char kRetryElsewhere[] = u8"Плату стоит повторить на другом слоте";
constexpr char kRetryShort[] = u8"повторить на другом слоте";
constexpr char kHeld[] = u8"не берёт платы до проверки";

// The adapter in the fewest words that tell identical ones apart: ids, serial number and
// socket; and which of its ports, on an adapter of several.
std::string AdapterLabel(const PortIdentity& port) {
    // Only USB ports carry ids, serial number and socket. Any other kind gives an empty label,
    // which Joined drops, so the slot part shows just key and port.
    if (port.kind != PortIdentity::Kind::Usb) {
        return std::string();
    }
    // Each id is printed as four hex digits: vendor 0x1a and product 0x2b give "001a:002b".
    char ids[16];
    std::snprintf(ids, sizeof(ids), "%04x:%04x", port.vendorId, port.productId);
    // An empty location gives "" instead of a lone "@". Joined skips it and an empty serial
    // number, so no doubled spaces appear.
    return Joined({ids, port.serialNumber, port.location.empty() ? "" : "@" + port.location,
                   InterfaceWords(port)},
                  " ");
}

// NotFinished shows its reason without the time. NotStarted and Failed fall through to reason
// followed by time.
std::string Outcome(const SlotOutcome& outcome) {
    const std::string time = Duration(outcome.seconds);
    switch (outcome.kind) {
        case SlotOutcome::Kind::Repaired:
            return "PASS " + time;
        case SlotOutcome::Kind::NotFinished:
            return "FAIL " + outcome.reason;
        case SlotOutcome::Kind::NotStarted:
        case SlotOutcome::Kind::Failed:
            break;
    }
    return "FAIL " + outcome.reason + " " + time;
}

// True only when there is an outcome, the caution asks to retry the last board, and that board was
// not repaired.
bool RetryElsewhere(const SlotStatus& slot) {
    return slot.hasOutcome && slot.caution.retryLast &&
           slot.lastOutcome.kind != SlotOutcome::Kind::Repaired;
}

// A text kept on one line when lines are wrapped: its spaces no-break spaces.
std::string Unbroken(const std::string& text) {
    // Continuation bytes of UTF-8 are never 0x20, so only real spaces become U+00A0. That is two
    // bytes but one column to DisplayColumns. Wrapped splits only at ' ', so the text stays whole.
    std::string unbroken;
    for (const char byte : text) {
        unbroken += byte == ' ' ? std::string(u8"\u00a0") : std::string(1, byte);
    }
    return unbroken;
}

// The keys that tell the slot's cable and adapter were checked: «v, затем 3».
std::string CheckedKeys(const SlotStatus& slot) {
    return std::string(1, kCheckedKey) + u8", затем " + SlotKey(slot.number);
}

// Every kind other than Repaired, including NotFinished and NotStarted, is coloured Bad.
ScreenTone OutcomeTone(const SlotOutcome& outcome) {
    return outcome.kind == SlotOutcome::Kind::Repaired ? ScreenTone::Good : ScreenTone::Bad;
}

// The run in progress: the stage in words, the bar in the columns that are left, percent,
// the line's rate and the time left; the richest form that fits.
std::string Running(const SlotStatus& slot, SteadyTime now, int columns) {
    const SlotProgress progress = ProgressAt(slot, now);
    const int64_t carried = progress.carried;
    const int64_t total = progress.total;
    const std::string stage = StageWords(progress.stage);
    char percent[8];
    // "%3d%%" keeps the percent three digits wide, so " 42%" and "100%" take the same columns.
    std::snprintf(percent, sizeof(percent), "%3d%%", Percent(carried, total));
    const double rate = progress.rate;
    // The rate is rounded to whole bytes a second. Zero or less shows a dash in its place.
    const std::string rateText =
        rate > 0 ? std::to_string(std::llround(rate)) + u8" Б/с" : std::string(u8"— Б/с");
    // With no known total there is no time left; the empty text is dropped by Joined.
    const std::string left = total > 0 ? Duration(progress.secondsLeft) : std::string();

    std::vector<std::string> forms;
    const std::string rest = Joined({percent, rateText, left}, " ");
    // The 4 columns are the two brackets and the spaces on either side of the bar. For example,
    // columns 60, stage 10 and rest 20 give 26 cells: 10+1+28+1+20 = 60.
    const int barCells = columns - DisplayColumns(stage) - DisplayColumns(rest) - 4;
    if (total > 0 && barCells >= kShortestBar) {
        forms.push_back(Joined({stage, Bar(carried, total, barCells), rest}, " "));
    }
    // Ever shorter forms: no bar, then no rate, then percent before the stage. FirstThatFits cuts
    // the last one when none fits.
    forms.push_back(Joined({stage, percent, rateText, left}, " "));
    forms.push_back(Joined({stage, percent, left}, " "));
    forms.push_back(Joined({percent, stage}, " "));
    return FirstThatFits(forms, columns);
}

// Who holds a busy slot's port: another program, or another slot whose place leads to the
// same port.
std::string BusyWords(const SlotStatus& slot) {
    // A heldBySlot above 0 names that slot's key; 0 or less means another program holds the port.
    return slot.heldBySlot > 0 ? u8"порт занят слотом " + std::string(1, SlotKey(slot.heldBySlot))
                               : std::string(u8"порт занят другой программой");
}

// What the slot does now, and the last outcome while it waits for the next board: a board
// failed on a suspect slot to be tried on another one before what the slot does.
std::string StateWords(const SlotStatus& slot, SteadyTime now, int columns, ScreenTone& tone) {
    const std::string last = slot.hasOutcome ? Outcome(slot.lastOutcome) : std::string();
    // The tone follows the last outcome. Running and Asking below set their own tone.
    tone = slot.hasOutcome ? OutcomeTone(slot.lastOutcome) : ScreenTone::Plain;
    // The last outcome leads every form, so it stays while the slot waits. When a retry is
    // advised, the phase words go first, then the long advice is swapped for the short one, then
    // only the outcome is left.
    auto after = [&](const std::string& words) {
        if (RetryElsewhere(slot)) {
            return FirstThatFits({Joined({last, kRetryElsewhere, words}, u8" · "),
                                  Joined({last, kRetryElsewhere}, u8" · "),
                                  Joined({last, kRetryShort}, u8" · "), last},
                                 columns);
        }
        return FirstThatFits({Joined({last, words}, u8" · "), last, words}, columns);
    };
    switch (slot.phase) {
        case SlotPhase::Starting:
            return after(u8"смотрит порт");
        case SlotPhase::Absent:
            return after(u8"нет адаптера");
        case SlotPhase::Busy:
            return after(BusyWords(slot));
        case SlotPhase::Settling:
            return after(u8"снимите плату");
        case SlotPhase::Waiting:
            return after(u8"ждёт плату");
        case SlotPhase::Held:
            return after(kHeld);
        case SlotPhase::Running:
            // While a board runs, the last outcome is not shown and the line is uncoloured.
            tone = ScreenTone::Plain;
            return Running(slot, now, columns);
        case SlotPhase::Asking: {
            tone = ScreenTone::Attention;
            const std::string key(1, SlotKey(slot.number));
            // The forms go from the prompt with "press" and the key, to prompt and key, to a short
            // call and the key.
            return FirstThatFits({slot.keyPrompt + u8", затем нажмите " + key,
                                  slot.keyPrompt + ": " + key, u8"клавиши! " + key},
                                 columns);
        }
        // Stopped leaves the switch and takes the after() form below it.
        case SlotPhase::Stopped:
            break;
    }
    return after(u8"остановлен");
}

}  // namespace

int SlotPartColumns(const SlotStatus& slot) {
    // Measured unfitted, as the width the slotColumns given to FormatSlotLine is compared with.
    return DisplayColumns(Joined({std::string(1, SlotKey(slot.number)), PortLabel(slot.portName),
                                  AdapterLabel(slot.identity)},
                                 " "));
}

SlotLine FormatSlotLine(const SlotStatus& slot, SteadyTime now, int slotColumns, int columns) {
    SlotLine line;
    const std::string key(1, SlotKey(slot.number));
    const std::string port = PortLabel(slot.portName);
    const std::string adapter = AdapterLabel(slot.identity);
    // The slot's part takes at most a third of the line, the state the rest.
    slotColumns = std::max(1, std::min(slotColumns, columns / 3));
    // Where the adapter does not fit, the interface still tells the ports of one adapter
    // apart.
    line.slot = PaddedRight(FirstThatFits({Joined({key, port, adapter}, " "),
                                           Joined({key, port, InterfaceWords(slot.identity)}, " "),
                                           Joined({key, port}, " "), key},
                                          slotColumns),
                            slotColumns);
    // One column is kept for the gap between the two parts.
    const int stateColumns = columns - DisplayColumns(line.slot) - 1;
    // StateWords never gets a negative width. It still sets the tone even when the state is
    // dropped below.
    line.state = StateWords(slot, now, std::max(0, stateColumns), line.tone);
    // For example, columns 2: the slot part is clamped to 1 and stateColumns is 0. The slot is
    // then cut to 2 and the state cleared, so the line stays within columns.
    if (stateColumns < 1) {
        line.slot = Cut(line.slot, columns);
        line.state.clear();
    }
    return line;
}

std::vector<std::string> CautionLines(const SlotStatus& slot, int columns) {
    if (!slot.caution.suspect) {
        return {};
    }
    // The indent's two columns are taken off first, so every indented line fits the full width.
    const int width = columns - DisplayColumns(kCautionIndent);
    // The held words are added only while the slot is held.
    const std::string held = slot.held ? std::string(u8" · слот ") + kHeld : std::string();
    // The checked keys, made unbreakable, are never split across lines. Wrapped cuts them only if
    // they are wider than a whole line.
    std::vector<std::string> lines = Wrapped(
        slot.caution.words + held + u8" · " + Unbroken(u8"проверено: " + CheckedKeys(slot)), width);
    for (std::string& line : lines) {
        line = kCautionIndent + line;
    }
    return lines;
}

std::string FormatTotalsLine(const StationTotals& totals, StationState state, int columns) {
    // The buffer starts as the dash. snprintf overwrites it only once RateTells. For example, 45
    // repaired in 2.5 hours prints 18.0.
    char rate[32] = u8"—";
    if (totals.RateTells()) {
        std::snprintf(rate, sizeof(rate), "%.1f", totals.repaired / totals.hours);
    }
    const std::string counts = u8"исправлено " + std::to_string(totals.repaired) + u8", ошибок " +
                               std::to_string(totals.failed);
    const std::string hourly = std::string(rate) + u8" плат/ч";
    // Ended gives an empty text, which Joined drops along with its separator.
    const char* doing = state == StationState::Arming ? u8"Ctrl-C: остановить"
                        : state == StationState::Stopping ? u8"остановка: ждём начатые платы"
                                                          : "";
    // The station's doing goes first, then the hourly rate; the counts stay.
    return FirstThatFits(
        {Joined({counts, hourly, doing}, u8" · "), Joined({counts, hourly}, u8" · "), counts},
        columns);
}

std::string SlotEventLine(const SlotStatus& slot, SlotEvent event) {
    // Uses the raw portName, not PortLabel as the screen line does.
    const std::string head = std::string(1, SlotKey(slot.number)) + " " + slot.portName + ": ";
    switch (event) {
        case SlotEvent::Added: {
            const std::string adapter = AdapterLabel(slot.identity);
            return head + u8"слот" + (adapter.empty() ? "" : " " + adapter);
        }
        case SlotEvent::Absent:
            return head + u8"нет адаптера";
        case SlotEvent::Busy:
            return head + BusyWords(slot);
        case SlotEvent::Waiting:
            return head + u8"ждёт плату";
        case SlotEvent::Started:
            return head + u8"плата найдена, прошивка";
        case SlotEvent::Asking:
            return head + slot.keyPrompt + u8", затем нажмите " + SlotKey(slot.number);
        case SlotEvent::Ended:
            // Empty when the run left no outcome. The retry advice follows the outcome just as on
            // the screen.
            return !slot.hasOutcome ? std::string()
                   : RetryElsewhere(slot)
                       ? head + Outcome(slot.lastOutcome) + u8" · " + kRetryElsewhere
                       : head + Outcome(slot.lastOutcome);
        case SlotEvent::Held:
            return head + kHeld;
        case SlotEvent::Suspect:
            // The same caution and keys as CautionLines, on one unwrapped line.
            return head + slot.caution.words + u8" · проверено: " + CheckedKeys(slot);
        case SlotEvent::Cleared:
            return head + u8"проверено";
        // Both give an empty line.
        case SlotEvent::FailsAlike:
        case SlotEvent::Redrawn:
            break;
    }
    return std::string();
}

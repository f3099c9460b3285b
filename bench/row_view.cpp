// The words are UTF-8 literals: the window shows them through the wide API.
#include "bench/row_view.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "observe/duration_text.h"
#include "report/slot_watch.h"
#include "station/slot_progress.h"

namespace {

constexpr char kSeparator[] = u8" · ";

// Empty parts add no separator: Joined("", "PASS") is "PASS".
std::string Joined(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) {
        return first + second;
    }
    return first + kSeparator + second;
}

// What the slot does while no run is in progress.
const char* IdleWords(SlotPhase phase) {
    switch (phase) {
        case SlotPhase::Starting:
            return u8"Проверка порта";
        case SlotPhase::Absent:
            return u8"Нет адаптера";
        case SlotPhase::Busy:
            return u8"Порт занят другой программой";
        case SlotPhase::Settling:
            return u8"Снимите плату";
        case SlotPhase::Waiting:
            return u8"Ждёт плату";
        case SlotPhase::Held:
            return u8"Не берёт платы до проверки";
        case SlotPhase::Stopped:
        case SlotPhase::Running:
        case SlotPhase::Asking:
            break;
    }
    // Stopped, and the run phases that MakeRowView never sends here, fall through to the stopped
    // words.
    return u8"Остановлен";
}

// Absent, busy and stopped rows are quiet; a last outcome later replaces the tone in ShowIdle.
RowTone IdleTone(SlotPhase phase) {
    switch (phase) {
        case SlotPhase::Absent:
        case SlotPhase::Busy:
        case SlotPhase::Stopped:
            return RowTone::Quiet;
        default:
            return RowTone::Plain;
    }
}

int Permille(int64_t part, int64_t whole) {
    // An unknown total or nothing carried gives an empty bar; carrying the whole or more gives a
    // full bar.
    if (whole <= 0 || part <= 0) {
        return 0;
    }
    // Example: 300 of 1200 bytes gives 250 per mille.
    return part >= whole ? 1000 : static_cast<int>(part * 1000 / whole);
}

std::string Outcome(const SlotOutcome& outcome) {
    if (outcome.kind == SlotOutcome::Kind::Repaired) {
        return "PASS";
    }
    return outcome.reason.empty() ? std::string("FAIL") : "FAIL: " + outcome.reason;
}

void ShowRun(const SlotStatus& slot, SteadyTime now, RowView& view) {
    const SlotProgress progress = ProgressAt(slot, now);
    view.barPermille = Permille(progress.carried, progress.total);
    // An asking slot shows its prompt alone, with no timing, and is not marked running, so RowPace
    // does not hold it back.
    if (slot.phase == SlotPhase::Asking) {
        view.tone = RowTone::Asking;
        view.asking = true;
        view.state = slot.keyPrompt;  // the row's button and key answer it
        return;
    }
    view.tone = RowTone::Working;
    view.running = true;
    view.state = StageWords(progress.stage);
    // The rate is rounded to whole bytes per second, with a dash while there is none; the time
    // left is added only when it is known (not negative).
    const std::string rate = progress.rate > 0
                                 ? std::to_string(std::llround(progress.rate)) + u8" Б/с"
                                 : std::string(u8"— Б/с");
    view.timing =
        progress.secondsLeft >= 0 ? rate + u8", осталось " + Duration(progress.secondsLeft) : rate;
}

// What to do first («Снимите плату»), then how the last board ended and why: a row too narrow
// for a long reason still tells whether to take the board off.
void ShowIdle(const SlotStatus& slot, RowView& view) {
    view.tone = IdleTone(slot.phase);
    // A busy port held by another slot names that slot's key.
    view.state = slot.phase == SlotPhase::Busy && slot.heldBySlot > 0
                     ? u8"Порт занят слотом " + std::string(1, SlotKey(slot.heldBySlot))
                     : std::string(IdleWords(slot.phase));
    if (!slot.hasOutcome) {
        return;
    }
    const SlotOutcome& outcome = slot.lastOutcome;
    const bool repaired = outcome.kind == SlotOutcome::Kind::Repaired;
    view.tone = repaired ? RowTone::Passed : RowTone::Failed;
    // The retry-elsewhere words come only after a failure, and only when the caution asks for
    // them.
    const bool retry = slot.caution.retryLast && !repaired;
    view.state = Joined(view.state, Joined(retry ? kRetryElsewhereWords : "", Outcome(outcome)));
    view.timing = u8"за " + Duration(outcome.seconds);
    // A repaired board shows a full bar; a failed one shows how far its bytes got.
    view.barPermille = outcome.kind == SlotOutcome::Kind::Repaired
                           ? 1000
                           : Permille(slot.progress.bytesSent, slot.progress.bytesTotal);
}

// A slot in doubt says why right after what to do or what goes on, in amber: the words, not
// the colour, tell it. While it asks for the keys, the prompt alone.
void ShowDoubt(const SlotCaution& caution, RowView& view) {
    if (!caution.suspect || view.asking) {
        return;
    }
    view.doubtful = true;
    view.tone = RowTone::Doubtful;
    // The doubt goes after the first part: "A · B" with the words R becomes "A · R · B".
    const size_t first = view.state.find(kSeparator);
    if (first == std::string::npos) {
        view.state = Joined(view.state, caution.words);
        return;
    }
    const std::string rest = view.state.substr(first + std::char_traits<char>::length(kSeparator));
    // Only the first separator splits the text; the rest may hold more separators.
    view.state = Joined(Joined(view.state.substr(0, first), caution.words), rest);
}

// "—" until the rate tells something.
std::string BoardsPerHour(const StationTotals& totals) {
    if (!totals.RateTells()) {
        return u8"—";
    }
    char perHour[32];
    // Boards per hour is repaired divided by hours: 9 repaired in 2.0 hours prints 4,5.
    std::snprintf(perHour, sizeof(perHour), "%.1f", totals.repaired / totals.hours);
    for (char& c : perHour) {
        c = c == '.' ? ',' : c;  // the decimal comma, as a Russian reader expects it
    }
    return perHour;
}

}  // namespace

// Every shown field takes part, so a change in any of them counts as a different row.
bool RowView::operator==(const RowView& other) const {
    return key == other.key && port == other.port && adapter == other.adapter &&
           state == other.state && tone == other.tone && barPermille == other.barPermille &&
           timing == other.timing && asking == other.asking && running == other.running &&
           doubtful == other.doubtful;
}

std::string AdapterWords(const PortIdentity& port) {
    // A port that is not USB shows its friendly name, or its description when there is no friendly
    // name.
    if (port.kind != PortIdentity::Kind::Usb) {
        return port.friendlyName.empty() ? port.description : port.friendlyName;
    }
    std::string name = port.friendlyName;
    if (name.empty()) {
        // Without a friendly name, the manufacturer and the product stand in, joined by the
        // separator.
        name = Joined(port.manufacturer, port.product);
    }
    char ids[16];
    // The vendor and product ids are printed as four upper-case hex digits each, such as
    // 1A2B:0003.
    std::snprintf(ids, sizeof(ids), "%04X:%04X", port.vendorId, port.productId);
    std::string words = Joined(name, ids);
    // The serial number is preferred; the socket shows only when there is no serial number.
    if (!port.serialNumber.empty()) {
        words = Joined(words, u8"№ " + port.serialNumber);
    } else if (!port.location.empty()) {
        words = Joined(words, u8"гнездо " + port.location);
    }
    return Joined(words, InterfaceWords(port));
}

RowView MakeRowView(const SlotStatus& slot, SteadyTime now) {
    RowView view;
    view.key = std::string(1, SlotKey(slot.number));
    view.port = PortLabel(slot.portName);
    view.adapter = AdapterWords(slot.identity);
    // Asking counts as a run here, so its bar follows progress like a running slot's.
    if (slot.phase == SlotPhase::Running || slot.phase == SlotPhase::Asking) {
        ShowRun(slot, now, view);
    } else {
        ShowIdle(slot, view);
    }
    // Doubt is applied last, to whichever words the run or idle branch made.
    ShowDoubt(slot.caution, view);
    return view;
}

std::string TotalsText(const StationTotals& totals, bool stopping) {
    // Hours are turned into seconds for Duration: 1.5 hours gives 5400.
    std::string text = u8"Исправлено: " + std::to_string(totals.repaired) + kSeparator +
                       u8"Ошибок: " + std::to_string(totals.failed) + kSeparator +
                       u8"Плат в час: " + BoardsPerHour(totals) + kSeparator + u8"С начала: " +
                       Duration(totals.hours * 3600);
    if (stopping) {
        text += kSeparator + std::string(u8"Остановка: ждём начатые платы");
    }
    return text;
}

// The words are UTF-8 literals: the window shows them through the wide API.
#include "bench/row_view.h"

#include <cmath>
#include <cstdio>

#include "observe/duration_text.h"
#include "station/slot_progress.h"

namespace {

constexpr char kSeparator[] = u8" · ";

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
        case SlotPhase::Stopped:
        case SlotPhase::Running:
        case SlotPhase::Asking:
            break;
    }
    return u8"Остановлен";
}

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
    if (whole <= 0 || part <= 0) {
        return 0;
    }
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
    if (slot.phase == SlotPhase::Asking) {
        view.tone = RowTone::Asking;
        view.asking = true;
        view.state = slot.keyPrompt;  // the row's button and key answer it
        return;
    }
    view.tone = RowTone::Working;
    view.state = StageWords(progress.stage);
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
    view.state = slot.phase == SlotPhase::Busy && slot.heldBySlot > 0
                     ? u8"Порт занят слотом " + std::string(1, SlotKey(slot.heldBySlot))
                     : std::string(IdleWords(slot.phase));
    if (!slot.hasOutcome) {
        return;
    }
    const SlotOutcome& outcome = slot.lastOutcome;
    view.tone = outcome.kind == SlotOutcome::Kind::Repaired ? RowTone::Passed : RowTone::Failed;
    view.state = Joined(view.state, Outcome(outcome));
    view.timing = u8"за " + Duration(outcome.seconds);
    view.barPermille = outcome.kind == SlotOutcome::Kind::Repaired
                           ? 1000
                           : Permille(slot.progress.bytesSent, slot.progress.bytesTotal);
}

// An hour's rate drawn from a few seconds says nothing (two boards after 11 s are 654 an
// hour): it is shown once the bench has worked ten minutes or ended five boards, whichever
// comes first, and "—" before.
std::string BoardsPerHour(const StationTotals& totals) {
    const bool telling = totals.hours >= kRateShownAfterHours ||
                         totals.repaired + totals.failed >= kRateShownAfterBoards;
    if (!telling || totals.hours <= 0) {
        return u8"—";
    }
    char perHour[32];
    std::snprintf(perHour, sizeof(perHour), "%.1f", totals.repaired / totals.hours);
    for (char& c : perHour) {
        c = c == '.' ? ',' : c;  // the decimal comma, as a Russian reader expects it
    }
    return perHour;
}

}  // namespace

bool RowView::operator==(const RowView& other) const {
    return key == other.key && port == other.port && adapter == other.adapter &&
           state == other.state && tone == other.tone && barPermille == other.barPermille &&
           timing == other.timing && asking == other.asking;
}

std::string AdapterWords(const PortIdentity& port) {
    if (port.kind != PortIdentity::Kind::Usb) {
        return port.friendlyName.empty() ? port.description : port.friendlyName;
    }
    std::string name = port.friendlyName;
    if (name.empty()) {
        name = Joined(port.manufacturer, port.product);
    }
    char ids[16];
    std::snprintf(ids, sizeof(ids), "%04X:%04X", port.vendorId, port.productId);
    std::string words = Joined(name, ids);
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
    if (slot.phase == SlotPhase::Running || slot.phase == SlotPhase::Asking) {
        ShowRun(slot, now, view);
    } else {
        ShowIdle(slot, view);
    }
    return view;
}

std::string TotalsText(const StationTotals& totals, bool stopping) {
    std::string text = u8"Исправлено: " + std::to_string(totals.repaired) + kSeparator +
                       u8"Ошибок: " + std::to_string(totals.failed) + kSeparator +
                       u8"Плат в час: " + BoardsPerHour(totals) + kSeparator + u8"С начала: " +
                       Duration(totals.hours * 3600);
    if (stopping) {
        text += kSeparator + std::string(u8"Остановка: ждём начатые платы");
    }
    return text;
}

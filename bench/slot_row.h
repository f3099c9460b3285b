// One slot's row in the bench window: its key, port, adapter, state, bar, rate and time, the
// button that answers its key prompt (shown only while it asks), the button that opens its
// last run's log and «Проверено» (shown only while its cable or adapter is in doubt). While
// in doubt and idle, the state's words take the bar's and the time's place, on two lines. The
// state's words, which the row may cut, are whole in a tooltip. A row changes a control only when
// what a person reads there has changed (RowPace).
#pragma once

#include <windows.h>

#include <string>

#include "bench/row_pace.h"
#include "bench/row_view.h"

// The controls of a row in their order; the control's id is RowControlId(slot, part).
// Checked («Проверено») stands where Answer does, shown only while the slot is in doubt and
// asks nothing.
enum class RowPart { Key, Port, Adapter, State, Bar, Timing, Answer, Log, Checked, Count };

int RowControlId(int slot, RowPart part);

// Where a part of every row stands, in dialog units: the headings stand over them.
struct RowColumn {
    int x;
    int width;
};
RowColumn ColumnOf(RowPart part);
constexpr int kRowHeight = 16;  // dialog units, the gap to the next row included
// The slot and part of a control id; false when the id is no row's.
bool RowOfControl(int id, int& slot, RowPart& part);

class SlotRow {
public:
    // Makes the row's controls in the dialog, after `after` in the tab order; `y` is the
    // row's top in dialog units. tips: the dialog's tooltip control, which gets a tool for
    // the row's state.
    SlotRow(HWND dialog, int slot, HWND after, int y, HFONT font, HFONT boldFont, HWND tips);
    ~SlotRow();
    SlotRow(const SlotRow&) = delete;
    SlotRow& operator=(const SlotRow&) = delete;

    void Show(const RowView& made, SteadyTime now);
    void MoveTo(int y);
    RowTone Tone() const { return shown_.tone; }
    bool Asking() const { return shown_.asking; }
    // The state's words as shown, whole (UTF-8).
    const std::string& Words() const { return shown_.state; }
    // The last control of the row in the tab order.
    HWND Last() const { return controls_[static_cast<int>(RowPart::Checked)]; }

private:
    HWND Control(RowPart part) const { return controls_[static_cast<int>(part)]; }
    void Place(RowPart part, int y);
    void SetTip(const std::wstring& text);
    // The state alone on one line, or wide on two; the bar and the time shown or hidden.
    void Widen(bool wide);
    // Shows or hides a button; a hidden button keeps no focus: the keyboard stays on the row.
    void ShowButton(RowPart part, bool shown);

    const HWND dialog_;
    const int slot_;
    const HWND tips_;
    HWND controls_[static_cast<int>(RowPart::Count)] = {};
    RowPace pace_;
    int barPixels_ = 0;
    int y_ = 0;  // the row's top, in dialog units
    bool wide_ = false;
    RowView shown_;
    bool shownOnce_ = false;
};

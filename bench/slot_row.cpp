/*
 * Builds one slot's row of controls in the bench dialog and keeps it up to date. The controls are
 * made at run time with ids laid out ten to a slot from IDC_ROW_FIRST, so RowControlId and
 * RowOfControl turn a slot and part into an id and back without a table. Places come from kColumns
 * in dialog units and are turned into pixels with MapDialogRect each time the row is placed. Show
 * passes the view through the row's RowPace and changes only the controls whose shown value
 * differs from the last Show; the first Show sets all of them.
 */
#include "bench/slot_row.h"

#include <commctrl.h>

#include <string>

#include "bench/resource.h"
#include "winframe/wide_text.h"

namespace {

// Ten ids a slot for the nine parts, so one id of each ten is no control's.
constexpr int kPartsPerRow = 10;
// The bar's range is the view's permille, so its position is set straight from barPermille.
constexpr int kBarRange = 1000;

// In RowPart's order: ColumnOf takes the entry by the part's value. Checked shares Answer's place.
constexpr RowColumn kColumns[] = {
    {7, 12},     // key
    {22, 36},    // port
    {61, 100},   // adapter
    {164, 145},  // state
    {312, 70},   // bar
    {385, 95},   // rate and time
    {483, 56},   // answer
    {542, 41},   // log
    {483, 56},   // checked, where the answer stands
};
// The state's words when wide: over the bar and the time, up to the buttons.
constexpr int kWideStateWidth = 316;
// Texts and the bar are centred in a button's height: the bar 2 units down, a text 3.
constexpr int kButtonHeight = 14;
constexpr int kTextHeight = 8;
constexpr int kBarHeight = 10;

// Dialog units to pixels, by the dialog's font.
RECT DialogRect(HWND dialog, int x, int y, int width, int height) {
    RECT rect = {x, y, x + width, y + height};
    MapDialogRect(dialog, &rect);
    return rect;
}

// Made with no size; Place gives each its place. The font is set without a redraw.
HWND MakeControl(HWND dialog, const wchar_t* className, const wchar_t* text, DWORD style, int id,
                 HFONT font) {
    HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                   dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

void SetText(HWND control, const std::string& utf8) {
    SetWindowTextW(control, WideFromUtf8(utf8).c_str());
}

// The tool of a control, by its window; the size of the structure that every version of the
// common controls takes, a version 5 one (without a manifest asking for 6) included.
TTTOOLINFOW ToolOf(HWND dialog, HWND control, const wchar_t* text) {
    // TTF_IDISHWND: uId is the control's window, not a rectangle; TTF_SUBCLASS: the tooltip
    // control watches that window's mouse itself.
    TTTOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}

}  // namespace

// Slot 2's bar: IDC_ROW_FIRST + 10 + 4 = IDC_ROW_FIRST + 14.
int RowControlId(int slot, RowPart part) {
    return IDC_ROW_FIRST + kPartsPerRow * (slot - 1) + static_cast<int>(part);
}

RowColumn ColumnOf(RowPart part) {
    return kColumns[static_cast<int>(part)];
}

bool RowOfControl(int id, int& slot, RowPart& part) {
    const int offset = id - IDC_ROW_FIRST;
    // Ids below the first, and the unused tenth id of each slot, are refused; the slot is not
    // bounded from above here.
    if (offset < 0 || offset % kPartsPerRow >= static_cast<int>(RowPart::Count)) {
        return false;
    }
    // Offset 23 gives slot 3 and part 3, the state.
    slot = offset / kPartsPerRow + 1;
    part = static_cast<RowPart>(offset % kPartsPerRow);
    return true;
}

SlotRow::SlotRow(HWND dialog, int slot, HWND after, int y, HFONT font, HFONT boldFont, HWND tips)
    : dialog_(dialog), slot_(slot), tips_(tips) {
    // SS_NOTIFY: the texts tell the dialog of clicks; SS_NOPREFIX: an '&' is shown as it is;
    // SS_ENDELLIPSIS: a cut text ends in an ellipsis.
    const DWORD text = SS_LEFT | SS_NOPREFIX | SS_NOTIFY | SS_ENDELLIPSIS;
    const auto id = [slot](RowPart part) { return RowControlId(slot, part); };
    controls_[0] = MakeControl(dialog, L"STATIC", L"", text, id(RowPart::Key), boldFont);
    controls_[1] = MakeControl(dialog, L"STATIC", L"", text, id(RowPart::Port), font);
    controls_[2] = MakeControl(dialog, L"STATIC", L"", text, id(RowPart::Adapter), font);
    controls_[3] = MakeControl(dialog, L"STATIC", L"", text, id(RowPart::State), font);
    controls_[4] =
        MakeControl(dialog, PROGRESS_CLASSW, L"", PBS_SMOOTH | WS_BORDER, id(RowPart::Bar), font);
    controls_[5] = MakeControl(dialog, L"STATIC", L"", text, id(RowPart::Timing), font);
    // The button names the slot's key; hidden until the slot asks.
    const std::wstring answer = L"Отпущены (" + WideFromUtf8(std::string(1, SlotKey(slot))) + L")";
    controls_[6] = MakeControl(dialog, L"BUTTON", answer.c_str(), BS_PUSHBUTTON | WS_TABSTOP,
                               id(RowPart::Answer), font);
    ShowWindow(Control(RowPart::Answer), SW_HIDE);
    controls_[7] = MakeControl(dialog, L"BUTTON", L"Журнал", BS_PUSHBUTTON | WS_TABSTOP,
                               id(RowPart::Log), font);
    controls_[8] = MakeControl(dialog, L"BUTTON", L"Проверено", BS_PUSHBUTTON | WS_TABSTOP,
                               id(RowPart::Checked), font);
    ShowWindow(Control(RowPart::Checked), SW_HIDE);
    SendMessageW(Control(RowPart::Bar), PBM_SETRANGE32, 0, kBarRange);
    // Each control goes after the one before it in the z order, which is the dialog's tab order,
    // starting after `after`.
    for (HWND control : controls_) {
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    }
    // The tool starts with no text; the first Show sets it.
    TTTOOLINFOW tool = ToolOf(dialog_, Control(RowPart::State), L"");
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    MoveTo(y);
}

// The tool is taken off the tooltip control before the window it names is destroyed.
SlotRow::~SlotRow() {
    TTTOOLINFOW tool = ToolOf(dialog_, Control(RowPart::State), nullptr);
    SendMessageW(tips_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    for (HWND control : controls_) {
        DestroyWindow(control);
    }
}

void SlotRow::SetTip(const std::wstring& text) {
    TTTOOLINFOW tool = ToolOf(dialog_, Control(RowPart::State), text.c_str());
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Wide state: 316 units and the whole row's height, for two lines. Bar: 10 high, 2 down. Answer
// and Log: a button's full height at the row's top. Every other part: 9 high, 3 down.
void SlotRow::Place(RowPart part, int y) {
    RowColumn place = ColumnOf(part);
    int top = y;
    int height = kButtonHeight;
    if (part == RowPart::State && wide_) {
        place.width = kWideStateWidth;
        height = kRowHeight;
    } else if (part == RowPart::Bar) {
        top = y + (kButtonHeight - kBarHeight) / 2;
        height = kBarHeight;
    } else if (part != RowPart::Answer && part != RowPart::Log) {
        top = y + (kButtonHeight - kTextHeight) / 2;
        height = kTextHeight + 1;
    }
    const RECT rect = DialogRect(dialog_, place.x, top, place.width, height);
    SetWindowPos(Control(part), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The bar's width in pixels is measured once it is placed, for RowPace.
void SlotRow::MoveTo(int y) {
    y_ = y;
    for (int part = 0; part < static_cast<int>(RowPart::Count); ++part) {
        Place(static_cast<RowPart>(part), y);
    }
    RECT bar;
    GetClientRect(Control(RowPart::Bar), &bar);
    // barPixels_ is what Show hands to RowPace.
    barPixels_ = bar.right - bar.left;
}

// Without SS_ENDELLIPSIS the state's words wrap onto the second line instead of being cut.
void SlotRow::Widen(bool wide) {
    wide_ = wide;
    const HWND state = Control(RowPart::State);
    const LONG_PTR style = GetWindowLongPtrW(state, GWL_STYLE);
    SetWindowLongPtrW(state, GWL_STYLE, wide ? style & ~SS_ENDELLIPSIS : style | SS_ENDELLIPSIS);
    Place(RowPart::State, y_);
    // SW_SHOWNA: shown without taking activation.
    ShowWindow(Control(RowPart::Bar), wide ? SW_HIDE : SW_SHOWNA);
    ShowWindow(Control(RowPart::Timing), wide ? SW_HIDE : SW_SHOWNA);
    // Repainted, since a changed style alone does not redraw the text.
    InvalidateRect(state, nullptr, TRUE);
}

void SlotRow::ShowButton(RowPart part, bool shown) {
    // Before hiding: the focus moves to the row's Log button, which is never hidden. With lParam
    // TRUE, wParam is the control to focus.
    if (!shown && GetFocus() == Control(part)) {
        SendMessageW(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Control(RowPart::Log)), TRUE);
    }
    ShowWindow(Control(part), shown ? SW_SHOWNA : SW_HIDE);
}

// What is shown is the view from here on: a control may repaint, and ask for its colour,
// as soon as its text is set.
void SlotRow::Show(const RowView& made, SteadyTime now) {
    // RowPace decides what is shown now, given the bar's width in pixels; the view made may be
    // held back.
    const RowView view = pace_.Next(made, now, barPixels_);
    // The first Show sets every control, whatever the old view holds.
    const bool all = !shownOnce_;
    const RowView old = shown_;
    shown_ = view;
    shownOnce_ = true;
    if (all || view.key != old.key) {
        SetText(Control(RowPart::Key), view.key);
    }
    if (all || view.port != old.port) {
        SetText(Control(RowPart::Port), view.port);
    }
    if (all || view.adapter != old.adapter) {
        SetText(Control(RowPart::Adapter), view.adapter);
    }
    if (all || view.state != old.state) {
        const std::wstring state = WideFromUtf8(view.state);
        SetWindowTextW(Control(RowPart::State), state.c_str());
        // The tooltip gets the words whole, whatever the text control cuts.
        SetTip(state);
    } else if (view.tone != old.tone) {
        InvalidateRect(Control(RowPart::State), nullptr, TRUE);  // the colour alone changed
    }
    if (all || view.barPermille != old.barPermille) {
        SendMessageW(Control(RowPart::Bar), PBM_SETPOS, static_cast<WPARAM>(view.barPermille), 0);
    }
    if (all || view.timing != old.timing) {
        SetText(Control(RowPart::Timing), view.timing);
    }
    if (all || view.asking != old.asking) {
        ShowButton(RowPart::Answer, view.asking);
    }
    // Checked stands in Answer's place, so it is shown only while the slot is in doubt and does
    // not ask; the old view is judged the same way.
    const bool checkable = view.doubtful && !view.asking;
    if (all || checkable != (old.doubtful && !old.asking)) {
        ShowButton(RowPart::Checked, checkable);
    }
    // The layout is changed only when wideness changes.
    if (view.Wide() != wide_) {
        Widen(view.Wide());
    }
}

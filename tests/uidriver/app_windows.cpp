/*
 * Drives another process's windows from outside. It finds the process's dialogs by walking the
 * top-level windows, reads and sets controls through messages that each give up after a time-out,
 * and queues clicks and keys without waiting for them. Every search uses the same pattern: a small
 * struct travels through the enumeration's LPARAM, and the callback fills `found` and returns
 * FALSE to stop at the first match. Every reader asks for a length first, then fetches into a
 * buffer one character longer. Any time-out makes a reader return false, so callers can poll it
 * inside WaitFor until it succeeds.
 */
#include "tests/uidriver/app_windows.h"

#include <commctrl.h>

namespace {

// Each message waits at most this long for the program's thread, so a busy thread makes the call
// fail instead of hanging the test.
constexpr UINT kReplyTimeoutMs = 5000;
constexpr DWORD kPollMs = 20;

// Sends one message and waits for its reply. On time-out or failure, `result` is left untouched
// and false comes back, so callers never read a half-made answer.
bool Ask(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, kReplyTimeoutMs,
                            &answer) == 0) {
        return false;
    }
    *result = static_cast<LRESULT>(answer);
    return true;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    // The buffer holds 63 characters plus the terminator. A longer class name is cut, and the cut
    // name still compares unequal to the short names used here.
    GetClassNameW(window, name, static_cast<int>(sizeof(name) / sizeof(name[0])));
    return name;
}

bool IsVisibleDialogOf(HWND window, DWORD process_id) {
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    // #32770 is the class of standard dialog boxes, message boxes included. A hidden window, or
    // one owned by another process, never matches.
    return owner_process == process_id && IsWindowVisible(window) && ClassOf(window) == L"#32770";
}

// GetWindowTextW on another process's window returns the stored caption without sending that
// window a message, so this works while its thread is stuck. Captions longer than 255 characters
// are cut.
std::wstring CaptionOf(HWND window) {
    wchar_t caption[256] = {};
    GetWindowTextW(window, caption, static_cast<int>(sizeof(caption) / sizeof(caption[0])));
    return caption;
}

struct DialogSearch {
    DWORD process_id;
    HWND main;
    const std::wstring* caption;  // nullptr: any dialog but `main`
    // Stays nullptr when no window matches.
    HWND found;
};

BOOL CALLBACK VisitTopLevel(HWND window, LPARAM context) {
    DialogSearch& search = *reinterpret_cast<DialogSearch*>(context);
    // The main window is skipped first, so FindOtherDialog can return a second dialog even though
    // it has the same class as the main window.
    if (window == search.main || !IsVisibleDialogOf(window, search.process_id)) {
        return TRUE;
    }
    // The caption is read without a message: the window's thread may be busy with a run.
    if (search.caption != nullptr && CaptionOf(window) != *search.caption) {
        return TRUE;
    }
    search.found = window;
    // FALSE stops EnumWindows, so the first matching window in enumeration order is the one
    // returned.
    return FALSE;
}

// Takes the search by value, so each call starts from the `found` its caller set. The callback
// writes into this copy, and the copy's result is returned.
HWND SearchDialogs(DialogSearch search) {
    EnumWindows(&VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct ClassSearch {
    DWORD process_id;
    const std::wstring* class_name;
    HWND found;
};

// Works like VisitTopLevel, but matches the given class name instead of the dialog class, and
// excludes no window.
BOOL CALLBACK VisitTopLevelOfClass(HWND window, LPARAM context) {
    ClassSearch& search = *reinterpret_cast<ClassSearch*>(context);
    DWORD owner_process = 0;
    GetWindowThreadProcessId(window, &owner_process);
    if (owner_process != search.process_id || !IsWindowVisible(window) ||
        ClassOf(window) != *search.class_name) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

struct ChildSearch {
    std::vector<HWND> children;
};

// Never stops early. EnumChildWindows also walks grandchildren, so nested controls land in the
// list too.
BOOL CALLBACK CollectChild(HWND window, LPARAM context) {
    reinterpret_cast<ChildSearch*>(context)->children.push_back(window);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND dialog) {
    ChildSearch search;
    EnumChildWindows(dialog, &CollectChild, reinterpret_cast<LPARAM>(&search));
    return search.children;
}

// Shared by list boxes and combo boxes. `length_message` gives the item's length in characters and
// `text_message` copies the item's text. A negative answer, which these controls use as their
// error value, fails the read.
bool ReadItemText(HWND control, UINT length_message, UINT text_message, int index,
                  std::wstring* text) {
    LRESULT length = 0;
    if (!Ask(control, length_message, static_cast<WPARAM>(index), 0, &length) || length < 0) {
        return false;
    }
    // One character more than the length, for the null the control writes after the text.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    if (!Ask(control, text_message, static_cast<WPARAM>(index),
             reinterpret_cast<LPARAM>(&buffer[0]), &copied) ||
        copied < 0) {
        return false;
    }
    // Trims the buffer to the count the control reports copying, which drops the terminator.
    buffer.resize(static_cast<size_t>(copied));
    *text = buffer;
    return true;
}

}  // namespace

// The condition is tried before the clock, so a time-out of 0 still checks it once. Subtracting
// GetTickCount values as DWORD stays correct across the counter's wrap-around.
bool WaitFor(const std::function<bool()>& condition, DWORD timeout_ms) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount() - start >= timeout_ms) {
            return false;
        }
        // The loop sleeps kPollMs (20 ms) between tries, so a 15000 ms wait makes roughly 750
        // tries, fewer when the condition itself is slow.
        Sleep(kPollMs);
    }
}

HWND FindDialog(DWORD process_id, const std::wstring& caption) {
    return SearchDialogs(DialogSearch{process_id, nullptr, &caption, nullptr});
}

HWND FindOtherDialog(DWORD process_id, HWND main) {
    return SearchDialogs(DialogSearch{process_id, main, nullptr, nullptr});
}

HWND FindVisibleWindow(DWORD process_id, const std::wstring& class_name) {
    ClassSearch search{process_id, &class_name, nullptr};
    EnumWindows(&VisitTopLevelOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ReadText(HWND window, std::wstring* text) {
    LRESULT length = 0;
    // WM_GETTEXTLENGTH may report more than the text needs. The buffer is therefore resized later
    // to what WM_GETTEXT actually copied.
    if (!Ask(window, WM_GETTEXTLENGTH, 0, 0, &length) || length < 0) {
        return false;
    }
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    LRESULT copied = 0;
    // wparam is the buffer size including the terminator. A length of 5 gives a 6-character buffer
    // and at most 5 copied characters.
    if (!Ask(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(&buffer[0]), &copied)) {
        return false;
    }
    buffer.resize(static_cast<size_t>(copied));
    *text = buffer;
    return true;
}

bool ReadListBox(HWND list, std::vector<std::wstring>* entries) {
    LRESULT count = 0;
    if (!Ask(list, LB_GETCOUNT, 0, 0, &count) || count < 0) {
        return false;
    }
    // Entries are sized up front so each item's text is written in place. If an item fails, the
    // earlier entries stay filled and the rest stay empty.
    entries->assign(static_cast<size_t>(count), std::wstring());
    for (int i = 0; i < static_cast<int>(count); ++i) {
        if (!ReadItemText(list, LB_GETTEXTLEN, LB_GETTEXT, i, &(*entries)[i])) {
            return false;
        }
    }
    return true;
}

bool ReadComboBox(HWND combo, std::vector<std::wstring>* entries, int* selected) {
    LRESULT count = 0;
    LRESULT current = 0;
    // With no selection, CB_GETCURSEL answers CB_ERR (-1). Unlike a negative count, that value
    // passes straight through as `selected`.
    if (!Ask(combo, CB_GETCOUNT, 0, 0, &count) || count < 0 ||
        !Ask(combo, CB_GETCURSEL, 0, 0, &current)) {
        return false;
    }
    *selected = static_cast<int>(current);
    entries->assign(static_cast<size_t>(count), std::wstring());
    for (int i = 0; i < static_cast<int>(count); ++i) {
        if (!ReadItemText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, i, &(*entries)[i])) {
            return false;
        }
    }
    return true;
}

bool SelectComboEntry(HWND combo, int index) {
    LRESULT result = 0;
    // CB_SETCURSEL returns the new index on success, so any other answer (CB_ERR for an index out
    // of range) means nothing was selected. It does not notify the dialog; callers send the
    // notices themselves.
    return Ask(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0, &result) && result == index;
}

bool ReadBar(HWND bar, BarState* state) {
    LRESULT lower = 0;
    LRESULT upper = 0;
    LRESULT position = 0;
    // PBM_GETRANGE answers the low limit when wparam is TRUE and the high limit when it is FALSE.
    // The position comes from PBM_GETPOS.
    if (!Ask(bar, PBM_GETRANGE, TRUE, 0, &lower) || !Ask(bar, PBM_GETRANGE, FALSE, 0, &upper) ||
        !Ask(bar, PBM_GETPOS, 0, 0, &position)) {
        return false;
    }
    state->lower = static_cast<int>(lower);
    state->upper = static_cast<int>(upper);
    state->position = static_cast<int>(position);
    return true;
}

std::vector<std::wstring> StaticTexts(HWND dialog) {
    std::vector<std::wstring> texts;
    for (HWND child : ChildrenOf(dialog)) {
        std::wstring text;
        // Static controls whose text cannot be read are left out rather than stored as empty. The
        // indices of the result therefore need not match the children's.
        if (ClassOf(child) == L"Static" && ReadText(child, &text)) {
            texts.push_back(text);
        }
    }
    return texts;
}

HWND FindPushButton(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        // Returns the first visible child of class Button, in the order EnumChildWindows gives.
        if (ClassOf(child) == L"Button" && IsWindowVisible(child)) {
            return child;
        }
    }
    return nullptr;
}

void Press(HWND button) {
    // BM_CLICK is posted, not sent, so the test does not block while the click's handler runs.
    PostMessageW(button, BM_CLICK, 0, 0);
}

void PressEscape(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    HWND target = window;
    // The thread's focused window gets the key, as it would when a real key is pressed. With no
    // focus, the window itself gets it.
    if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
        info.hwndFocus != nullptr) {
        target = info.hwndFocus;
    }
    const UINT scan_code = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
    // lParam holds repeat count 1 and the scan code in bits 16-23. The key-up also sets bits 30
    // and 31, meaning the key was down before and is being released.
    PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1 | (scan_code << 16));
    PostMessageW(target, WM_KEYUP, VK_ESCAPE, 1 | (scan_code << 16) | 0xC0000000u);
}

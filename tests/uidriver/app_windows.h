// The program's windows seen from another process, as an operator's hands and eyes. Every
// message to them has a time-out: during a run the program's thread serves no messages
// except while one of its message boxes is open.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Polls `condition` until it holds or `timeout_ms` has passed.
bool WaitFor(const std::function<bool()>& condition, DWORD timeout_ms);

// The visible top-level dialog of the process with this caption, or nullptr.
HWND FindDialog(DWORD process_id, const std::wstring& caption);
// A visible dialog box of the process other than `main` (a message box, the About box), or
// nullptr.
HWND FindOtherDialog(DWORD process_id, HWND main);
// A visible top-level window of the process of this window class (a tooltip), or nullptr.
HWND FindVisibleWindow(DWORD process_id, const std::wstring& class_name);

bool ReadText(HWND window, std::wstring* text);
bool ReadListBox(HWND list, std::vector<std::wstring>* entries);
// `selected` is CB_ERR when no entry is selected.
bool ReadComboBox(HWND combo, std::vector<std::wstring>* entries, int* selected);
bool SelectComboEntry(HWND combo, int index);

struct BarState {
    int lower = -1;
    int upper = -1;
    int position = -1;
};
bool ReadBar(HWND bar, BarState* state);

// Texts of the dialog's static controls, in the order of the dialog's children.
std::vector<std::wstring> StaticTexts(HWND dialog);
// The dialog's first visible push button.
HWND FindPushButton(HWND dialog);

// Clicks a button: the click is queued to the program's thread, which may then stay busy.
void Press(HWND button);
// Sends Escape, pressed and released, to the window that has the keyboard focus in the
// program's thread (the window itself when none has).
void PressEscape(HWND window);

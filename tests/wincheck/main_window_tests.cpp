// The main window in a real dialog from its resource: what the repair run and the port scan
// see of it (1251 texts through the wide API, the port selection, 32-bit bar ranges) and
// what the operator sees (system menu, the repair button during a run, message boxes).
// Each test runs its body inside the modal dialog, then closes it.
#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "flash/flash_state.h"
#include "ui/flasherorviterminaldlg.h"
#include "ui/resource.h"
#include "winframe/winapp.h"

namespace {

// The one application object; RunInWindow points its m_pMainWnd at each window under test and
// expects the framework to clear it again when that window is destroyed.
CWinApp testApplication;

// Posted from OnInitDialog, so the body runs only once the modal loop is pumping messages and the
// dialog has been fully initialised.
constexpr UINT kRunBody = WM_APP + 1;
// Posted after the body: it comes after whatever the body posted.
constexpr UINT kCloseIfOpen = WM_APP + 2;

// A real main window whose OnMessage runs the test body once from inside its own modal loop, then
// posts kCloseIfOpen to end the dialog with IDOK; closed_ records whether the body already ended
// it through OK or Cancel.
class WindowUnderTest : public CFlasherOrviTerminalDlg {
public:
    explicit WindowUnderTest(std::function<void(WindowUnderTest&)> body) : body_(std::move(body)) {}

    HWND Item(int id) const { return GetDlgItem(id); }

protected:
    // The base result is returned unchanged, so whatever focus the base initialisation chose stays
    // in place; the opening test expects it on the IDOK button.
    BOOL OnInitDialog() override {
        const BOOL result = CFlasherOrviTerminalDlg::OnInitDialog();
        PostMessageW(m_hWnd, kRunBody, 0, 0);
        return result;
    }

    // Both private messages are consumed here and never reach the base handler; every other
    // message goes to the base.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override {
        if (message == kRunBody) {
            body_(*this);
            PostMessageW(m_hWnd, kCloseIfOpen, 0, 0);
            return true;
        }
        if (message == kCloseIfOpen) {
            // Skipping EndDialog when the body already closed the window keeps the result it
            // closed with, which is what the OK, Cancel and Close test reads back.
            if (!closed_) {
                EndDialog(IDOK);
            }
            return true;
        }
        return CFlasherOrviTerminalDlg::OnMessage(message, wParam, lParam, result);
    }

    void OnOK() override {
        // Set before the base runs, so the flag is already true whatever the base does next.
        closed_ = true;
        CFlasherOrviTerminalDlg::OnOK();
    }

    void OnCancel() override {
        closed_ = true;
        CFlasherOrviTerminalDlg::OnCancel();
    }

private:
    std::function<void(WindowUnderTest&)> body_;
    bool closed_ = false;
};

// Runs body in the open window; the window closes with IDOK unless body closes it.
INT_PTR RunInWindow(std::function<void(WindowUnderTest&)> body) {
    // The window lives on this stack frame, so m_pMainWnd must not keep pointing at it once this
    // function returns.
    WindowUnderTest window(std::move(body));
    testApplication.m_pMainWnd = &window;
    const INT_PTR result = window.DoModal();
    EXPECT_EQ(testApplication.m_pMainWnd, nullptr) << "cleared when the window is destroyed";
    return result;
}

std::wstring WindowText(HWND window) {
    // Zero-filled, so a failed read yields an empty string; texts of 512 characters or more come
    // back cut to 511.
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

std::vector<std::wstring> ListEntries(HWND list) {
    std::vector<std::wstring> entries;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // Sized to the text length plus one because LB_GETTEXT also writes a terminator; for
        // "COM3" the buffer holds 5 characters, and the resize below leaves 4.
        std::wstring entry(SendMessageW(list, LB_GETTEXTLEN, i, 0) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&entry[0]));
        entry.resize(entry.size() - 1);
        entries.push_back(entry);
    }
    return entries;
}

void SelectPort(WindowUnderTest& window, const wchar_t* name) {
    HWND combo = window.Item(IDC_PORT_COMBO);
    // A start index of -1 searches the whole list from its first entry; CB_FINDSTRINGEXACT matches
    // without regard to case.
    const LRESULT index = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(name));
    // An ASSERT in this void helper only leaves the helper; the body that called it continues.
    ASSERT_NE(index, CB_ERR);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

class MainWindow : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Registers the common control classes, the progress bar among them, before any dialog
        // that uses them is created; it is done once for the whole suite.
        INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
    }
};

// The runs under different ANSI code pages are told which one to expect, so that a run that
// did not get it fails instead of proving nothing.
TEST_F(MainWindow, RunsUnderTheAnsiCodePageItWasStartedFor) {
    const char* expected = std::getenv("REPAIRVELD_EXPECT_ANSI_CODE_PAGE");
    if (expected == nullptr) {
        GTEST_SKIP() << "no code page requested; the system's is " << GetACP();
    }
    // The variable is read as a decimal code page number and compared with the one the process
    // actually got.
    EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
}

TEST_F(MainWindow, OpensWithTheScanInTheLogAndTheAboutItemAtTheEndOfTheSystemMenu) {
    // Set to a nonzero value first, so the zero read inside the body shows that opening the window
    // resets it.
    TheFlashState().TranscriptShown = 77;
    EXPECT_EQ(IDOK, RunInWindow([](WindowUnderTest& window) {
                  EXPECT_EQ(TheFlashState().TranscriptShown, 0u);
                  HWND combo = window.Item(IDC_PORT_COMBO);
                  const int ports = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
                  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR) << "nothing selected";
                  const std::vector<std::wstring> log = ListEntries(window.Item(IDC_LOG));
                  // One log line per port the scan found, plus the summary line that ends the log.
                  ASSERT_EQ(log.size(), static_cast<size_t>(ports) + 1);
                  EXPECT_EQ(log.back(), L"Найдено " + std::to_wstring(ports) + L" портов");

                  HMENU menu = GetSystemMenu(window.m_hWnd, FALSE);
                  ASSERT_NE(menu, nullptr);
                  const int items = GetMenuItemCount(menu);
                  ASSERT_GE(items, 2);
                  EXPECT_EQ(GetMenuItemID(menu, items - 1), static_cast<UINT>(IDM_ABOUT));
                  wchar_t text[100] = {};
                  GetMenuStringW(menu, items - 1, text, 100, MF_BYPOSITION);
                  EXPECT_STREQ(text, L"&О проекте FlasherOrviTerminal...");
                  MENUITEMINFOW separator = {};
                  separator.cbSize = sizeof(separator);
                  separator.fMask = MIIM_FTYPE;
                  // TRUE makes the index a position, so this reads the item just above the About
                  // item.
                  GetMenuItemInfoW(menu, items - 2, TRUE, &separator);
                  EXPECT_TRUE(separator.fType & MFT_SEPARATOR);

                  EXPECT_FALSE(IsWindowVisible(window.Item(IDC_LOG))) << "the log list is hidden";
                  EXPECT_EQ(GetFocus(), window.Item(IDOK));
              }));
}

// The texts are 1251 bytes, shown right whatever the ANSI code page of the system (the
// test runs under a Cyrillic and a Western one).
TEST_F(MainWindow, LogLinesAndPortNamesKeepTheirCyrillicLetters) {
    EXPECT_EQ(IDOK, RunInWindow([](WindowUnderTest& window) {
                  window.ClearLog();
                  // One call with CRLF separators yields three list lines; the last piece has no
                  // line end and still becomes a line of its own.
                  window.AppendLog("Выбран порт 'COM3'\r\nОткрыли 'COM3'\r\nхвост");
                  EXPECT_EQ(ListEntries(window.Item(IDC_LOG)),
                            (std::vector<std::wstring>{L"Выбран порт 'COM3'", L"Открыли 'COM3'",
                                                       L"хвост"}));
                  EXPECT_TRUE(IsWindowEnabled(window.Item(IDC_LOG)));

                  window.AddPortEntry("Порт Ж");
                  SelectPort(window, L"Порт Ж");
                  char name[kPortNameSize];
                  ASSERT_TRUE(window.SelectedPortName(name, sizeof(name)));
                  EXPECT_STREQ(name, "Порт Ж");
              }));
}

TEST_F(MainWindow, SelectedPortNameIsTheChosenEntryWhole) {
    EXPECT_EQ(IDOK, RunInWindow([](WindowUnderTest& window) {
                  char name[kPortNameSize] = "unchanged";
                  // The scan's entries are removed so that the list holds only the two entries
                  // added below.
                  SendMessageW(window.Item(IDC_PORT_COMBO), CB_RESETCONTENT, 0, 0);
                  window.AddPortEntry("COM3");
                  window.AddPortEntry("\\\\.\\COM12");
                  EXPECT_FALSE(window.SelectedPortName(name, sizeof(name))) << "nothing selected";

                  // The edit text changes, but no list entry becomes selected.
                  SetWindowTextW(window.Item(IDC_PORT_COMBO), L"COM7");
                  EXPECT_FALSE(window.SelectedPortName(name, sizeof(name)))
                      << "typed text is not a choice";

                  SelectPort(window, L"\\\\.\\COM12");
                  ASSERT_TRUE(window.SelectedPortName(name, sizeof(name)));
                  EXPECT_STREQ(name, "\\\\.\\COM12");

                  SelectPort(window, L"COM3");
                  // Five bytes hold "COM3" and its terminator exactly; the four-byte buffer below
                  // is one short, and the call refuses instead of truncating.
                  char exact[5];
                  ASSERT_TRUE(window.SelectedPortName(exact, sizeof(exact)));
                  EXPECT_STREQ(exact, "COM3");
                  char tooSmall[4] = "abc";
                  EXPECT_FALSE(window.SelectedPortName(tooSmall, sizeof(tooSmall))) << "never cut";
              }));
}

TEST_F(MainWindow, BarsTakeRangesBeyondSixteenBits) {
    EXPECT_EQ(
        IDOK, RunInWindow([](WindowUnderTest& window) {
            struct Case {
                ProgressBar bar;
                int control;
                int32_t upper;
                int32_t position;
            };
            // 70000 and 65537 exceed 65535, so a bar range set through 16-bit values could not
            // report them back as they were given.
            for (const Case& c : {Case{ProgressBar::Stage, IDC_STAGE_PROGRESS, 3, 2},
                                  Case{ProgressBar::Chunk, IDC_CHUNK_PROGRESS, 100, 37},
                                  Case{ProgressBar::Chunk, IDC_CHUNK_PROGRESS, 70000, 65537}}) {
                window.SetBarRange(c.bar, c.upper);
                window.SetBarPosition(c.bar, c.position);
                HWND bar = window.Item(c.control);
                // With FALSE, PBM_GETRANGE returns the upper limit; with TRUE, it returns the
                // lower one, expected to stay 0.
                EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), c.upper);
                EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
                EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.position);
            }
            // The Stage bar still has the range 3 from the first case, so position 9 reads back as
            // 3.
            window.SetBarPosition(ProgressBar::Stage, 9);
            EXPECT_EQ(SendMessageW(window.Item(IDC_STAGE_PROGRESS), PBM_GETPOS, 0, 0), 3)
                << "limited to the range";
        }));
}

// What the operator sees while a modal box over the main window is open (a message box of a
// run, the About box), read by a timer that the box's own message loop serves; the timer then
// closes the box with its OK button.
struct OpenBox {
    // Static because a thread timer callback receives no user data; only one box can be watched at
    // a time, and each Watch replaces the previous one.
    static OpenBox* current;
    HWND mainWindow = nullptr;
    HWND repairButton = nullptr;
    bool seen = false;
    std::wstring caption;
    std::wstring text;
    bool mainEnabled = true;
    bool buttonEnabled = true;

    void Watch(WindowUnderTest& window) {
        current = this;
        mainWindow = window.m_hWnd;
        repairButton = window.Item(IDC_REPAIR);
        // A timer with no window belongs to the thread and fires from any message loop on it,
        // including the modal loop of a message box or the About box.
        SetTimer(nullptr, 0, 50, &OpenBox::Look);
    }

    static void CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
        OpenBox& box = *current;
        // GetLastActivePopup returns the main window itself while no box is open; the seen flag
        // makes sure only the first box found is read.
        HWND popup = GetLastActivePopup(box.mainWindow);
        if (popup == box.mainWindow || box.seen) {
            return;
        }
        box.seen = true;
        KillTimer(nullptr, timer);
        box.caption = WindowText(popup);
        box.text = WindowText(GetDlgItem(popup, 0xFFFF));  // a message box's text
        box.mainEnabled = IsWindowEnabled(box.mainWindow);
        box.buttonEnabled = IsWindowEnabled(box.repairButton);
        // Posted rather than sent, so Look returns before the box processes its OK click and
        // closes.
        PostMessageW(popup, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
};
OpenBox* OpenBox::current = nullptr;

std::wstring OwnNameWithoutExtension() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    // The name after the last slash or backslash, then without its last extension:
    // "C:\t\wincheck.exe" gives "wincheck". With no separator, npos plus one is 0 and the whole
    // path is kept; with no dot, the whole name is kept.
    name = name.substr(name.find_last_of(L"\\/") + 1);
    return name.substr(0, name.rfind(L'.'));
}

TEST_F(MainWindow, RepairButtonIsDisabledWhileTheRunShowsItsMessage) {
    // Declared outside the window, so its readings can still be checked after DoModal has
    // returned.
    OpenBox box;
    EXPECT_EQ(IDOK, RunInWindow([&box](WindowUnderTest& window) {
                  box.Watch(window);
                  // This test program's path lacks the program's name: the run ends at its first
                  // check.
                  SendMessageW(window.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_REPAIR, BN_CLICKED),
                               reinterpret_cast<LPARAM>(box.repairButton));
                  EXPECT_TRUE(IsWindowEnabled(box.repairButton)) << "enabled again after the run";
                  const std::vector<std::wstring> log = ListEntries(window.Item(IDC_LOG));
                  ASSERT_EQ(log.size(), 1u);
                  EXPECT_EQ(log[0], box.text) << "shown, then logged";
              }));
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, OwnNameWithoutExtension());
    EXPECT_EQ(box.text.rfind(L"ошибка поиска '", 0), 0u);
    EXPECT_FALSE(box.mainEnabled);
    EXPECT_FALSE(box.buttonEnabled);
}

// The platform keeps the low four bits of a system command for itself.
TEST_F(MainWindow, SystemCommandOfTheAboutItemOpensTheAboutBoxOverTheDisabledWindow) {
    // The second command carries the four low bits the platform may set, so the About item must be
    // recognised either way.
    for (const WPARAM command : {WPARAM{IDM_ABOUT}, WPARAM{IDM_ABOUT | 0xF}}) {
        // A fresh box for each command, so seen starts out false in both runs.
        OpenBox box;
        EXPECT_EQ(IDOK, RunInWindow([&box, command](WindowUnderTest& window) {
                      box.Watch(window);
                      SendMessageW(window.m_hWnd, WM_SYSCOMMAND, command, 0);
                      EXPECT_TRUE(IsWindowEnabled(window.m_hWnd)) << "enabled again after the box";
                  }));
        ASSERT_TRUE(box.seen) << command;
        EXPECT_EQ(box.caption, L"О проекте FlasherOrviTerminal");
        EXPECT_FALSE(box.mainEnabled);
    }
}

TEST_F(MainWindow, OkCancelAndCloseEndTheWindowWithTheirResults) {
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    };
    // Close is expected to end the window the way Cancel does.
    for (const Case& c : {Case{WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), IDOK},
                          Case{WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), IDCANCEL},
                          Case{WM_CLOSE, 0, IDCANCEL}}) {
        EXPECT_EQ(c.result, RunInWindow([&c](WindowUnderTest& window) {
                      SendMessageW(window.m_hWnd, c.message, c.wParam, 0);
                  }))
            << c.message << " " << c.wParam;
    }
}

}  // namespace

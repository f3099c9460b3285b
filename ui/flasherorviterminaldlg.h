// The program's main window (dialog 102): the port list, the repair button, the two progress
// bars and the hidden log list; the repair run and the port scan reach it through RunWindow
// and PortListView. And the About box (dialog 100), opened from the system menu.
#pragma once

#include <cstddef>
#include <cstdint>

#include "flash/log_list.h"
#include "flash/repair_run.h"
#include "serial/port_scan.h"
#include "winframe/controls.h"
#include "winframe/dialog.h"

class CAboutDlg : public CDialogEx {
public:
    CAboutDlg();
};

class CFlasherOrviTerminalDlg : public CDialogEx,
                                public RunWindow,
                                public PortListView,
                                private LogListView {
public:
    explicit CFlasherOrviTerminalDlg(CWnd* pParent = nullptr);

    // The log list's one way in: the text is cut into lines, the list repaints at once.
    void AppendLog(const char* text) override;
    // The application's message box; the main window is disabled while it is open.
    void ShowMessage(const char* text) override;

    void ClearLog() override;
    bool SelectedPortName(char* name, size_t size) override;
    void SetBarRange(ProgressBar bar, int32_t upper) override;
    void SetBarPosition(ProgressBar bar, int32_t position) override;
    void AddPortEntry(const char* name) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void AddEntry(const char* line) override;
    void EnableAndRepaint() override;

    void AddAboutItemToSystemMenu();
    bool OnSysCommand(UINT nID);
    bool OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnBnClickedRepair();
    CProgressCtrl& Bar(ProgressBar bar);

    HICON m_hIcon;
    CListBox m_LogList;
    CProgressCtrl m_StageProgress;
    CProgressCtrl m_ChunkProgress;
    CButton m_RepairButton;
    CComboBox m_PortCombo;
};

// RepairVELDBench.exe's application object: the command line read, the bench window made the
// program's main window, and the exit code it leaves.
#pragma once

#include <memory>

#include "bench/bench_dlg.h"
#include "winframe/winapp.h"

class CBenchApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    std::unique_ptr<CBenchDlg> window_;
    int exitCode_ = 0;
};

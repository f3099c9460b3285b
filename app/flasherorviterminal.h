// The application object: prepares the platform, runs the main window modally and ends the
// program when it closes.
#pragma once

#include "winframe/winapp.h"

class CFlasherOrviTerminalApp : public CWinApp {
public:
    // Common controls, the sockets layer (version 1.1), then the main window; always FALSE,
    // so that the program ends once the window has closed.
    BOOL InitInstance() override;
};

extern CFlasherOrviTerminalApp theApp;

// The program's entry point. The whole program runs inside the application object's
// InitInstance (a modal dialog); a TRUE result would ask for an application message loop,
// which no window of this program needs, so both results end the program.
#include "winframe/winapp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    app->InitInstance();
    return 0;
}

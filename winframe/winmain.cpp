// The program's entry point: the application object's InitInstance, then its message loop
// when it asks for one (a modeless main window), else its exit code.
#include "winframe/winapp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) {
        return 1;
    }
    return app->InitInstance() ? app->Run() : app->ExitInstance();
}

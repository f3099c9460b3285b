// What the bench tells Windows when the session is to end (logoff, shutdown, a restart for an
// update) while boards are being repaired: a board cut off in the middle of its flash is left
// with a broken loader and no record.
#pragma once

#include <windows.h>

// From Vista on, the reason Windows shows beside its offer to end the program anyway; Windows
// XP has no such call, and there the refusal alone keeps the session.
void SayWhySessionWaits(HWND window, const wchar_t* reason);

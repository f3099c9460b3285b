// Start of the sockets layer at version 1.1. The program only starts it; it is stopped when
// the process exits.
#pragma once

#include <windows.h>

// TRUE when the layer started and offers version 1.1.
BOOL AfxSocketInit();

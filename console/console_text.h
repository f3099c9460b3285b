// What the console is: whether a stream is a terminal, and a console made ready for the
// UTF-8 texts the observers write. One implementation per platform.
#pragma once

#include <cstdio>

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// Prepares the console for UTF-8 output (a no-op where the terminal already is).
void PrepareConsole();

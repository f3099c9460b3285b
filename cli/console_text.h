// The program's Windows-1251 texts on a console that speaks UTF-8, and what the console is.
#pragma once

#include <cstdio>
#include <string>

// Converts a Windows-1251 text to UTF-8.
std::string ToUtf8(const char* cp1251);

// Converts a text of the platform's own encoding (a path or port name from the command
// line: the ANSI code page on Windows, bytes taken as UTF-8 elsewhere) to UTF-8.
std::string NativeToUtf8(const char* text);

// True when the stream is an interactive terminal.
bool IsTerminal(std::FILE* stream);

// Prepares the console for UTF-8 output (a no-op where the terminal already is).
void PrepareConsole();

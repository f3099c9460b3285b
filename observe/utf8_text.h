// The program's Windows-1251 texts and the platform's own texts as UTF-8, the encoding every
// observer of a run speaks. One implementation per platform.
#pragma once

#include <string>

// Converts a Windows-1251 text to UTF-8.
std::string ToUtf8(const char* cp1251);

// Converts a text of the platform's own encoding (a path or port name from the command
// line: the ANSI code page on Windows, bytes taken as UTF-8 elsewhere) to UTF-8.
std::string NativeToUtf8(const char* text);

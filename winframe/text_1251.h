// The program's texts are Windows-1251 bytes. Windows get them as UTF-16 through the wide
// API, converted explicitly from and to 1251, so that they read right whatever the system's
// ANSI code page is.
#pragma once

#include <cstddef>
#include <string>

constexpr unsigned kProgramCodePage = 1251;

std::wstring WideFrom1251(const char* text);

// Converts into a 1251 buffer of size bytes with its terminating zero. A text that does not
// fit is refused, never cut: false, and the buffer holds an empty text.
bool CopyWideTo1251(const wchar_t* text, char* buffer, size_t size);

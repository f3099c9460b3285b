// Texts between the wide API and the narrow strings the rest of the program keeps: UTF-8 for
// words and identities, the ANSI code page for paths the engine opens with the narrow API.
#pragma once

#include <string>

std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::wstring WideFromAnsi(const std::string& text);
// Characters the ANSI code page lacks become '?': such a path cannot be opened anyway.
std::string AnsiFromWide(const std::wstring& text);

// The system's own words for an error code of Windows (system_text_win32.cpp, built for
// Windows only): "Access is denied." rather than error 5.
#pragma once

#include <string>

std::string SystemText(unsigned long code);

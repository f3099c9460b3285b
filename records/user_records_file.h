// The user's own records file on Windows, where the bench window and the main window append
// their records unless told otherwise: %LOCALAPPDATA%\RepairVELDLoader\repairs.jsonl, in the
// ANSI code page as records files are opened. Its folder is made when missing.
#pragma once

#include <string>

// Empty when the system does not tell the user's local application data folder.
std::string UserRecordsFile();

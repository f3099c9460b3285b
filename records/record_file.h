// Appends one line to a records file so that the file always holds whole lines: under an
// exclusive lock (the file FILE.lock beside it), the old content and the new line are
// written to FILE.tmp, flushed to disk and renamed over FILE, and the rename is flushed too.
// A crash or power cut leaves the old file or the new one, never a part of a line; programs
// appending at once take turns. One implementation per platform (record_file_posix.cpp,
// record_file_win32.cpp).
#pragma once

#include <string>

// line has no line break; one is added. False with a reason for the operator when the
// line could not be added; the file is then as it was.
bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error);

// Appends one line to a records file so that the file always holds whole lines, at the same
// cost whatever the file's size: under an exclusive lock (the file FILE.lock beside it), the
// line is written with one append at the file's end and flushed to disk. Nothing already in
// the file is rewritten, so a crash or power cut can damage at most the line being added;
// a torn last piece (no line end, or zero bytes a file system left) is ended with a line end
// by the next append, so that it stays a line of its own which readers skip. Programs
// appending at once take turns. One implementation per platform (record_file_posix.cpp,
// record_file_win32.cpp).
#pragma once

#include <string>

// line has no line break; one is added. False with a reason for the operator when the
// line could not be added, flushed or closed; the file is then as it was (cut back to its
// old length, or removed when this append made it).
bool AppendRecordLine(const std::string& path, const std::string& line, std::string& error);

// repairveld --report: records files read and summed up, as text fitted to the terminal or
// as JSON, every run written to a CSV table and the summary to an HTML page when asked for,
// all in one pass over the records.
#pragma once

#include "cli/command_line.h"

// 0 after the summary, 1 when the CSV or the page could not be written, 2 when a records
// file cannot be read or an output is one of them.
int RunReport(const CommandLine& line);

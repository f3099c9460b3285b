// A bench's records from before its session, as the watch of its slots takes them at its
// start: the counted runs per port of this host's records in the bench's records file.
#pragma once

#include <map>
#include <string>

#include "report/run_tally.h"

// The runs of host `host` in `recordsFile`, by port name. A file not there yet (a bench's
// first session) is an empty history; one that cannot be read gives what was read before,
// with the reason in `error`. Read once, streamed: the file's size costs time, not memory.
std::map<std::string, RunTally> ReadBenchHistory(const std::string& recordsFile,
                                                 const std::string& host, std::string& error);

// The main window's run, recorded: the run reaches the window exactly as it always does,
// and a copy of every report goes to a record that is appended, silently, to the user's
// records file. A record that cannot be made or written costs the operator nothing.
#pragma once

#include "flash/repair_run.h"

// RepairLoader on the window program's one state, with the record made beside it; the same
// result.
int RepairAndRecord(RunWindow& window);

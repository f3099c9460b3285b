// A run read back from records as the suspect tallies take it: which runs count and where
// a failure stopped (report/run_tally.h tells why).
#pragma once

#include "records/record_line.h"
#include "report/suspects.h"

RunVerdict VerdictOf(RecordedOutcome outcome);
// Borrows the run's texts: valid while the run is.
SuspectRun SuspectRunOf(const RunFacts& run);

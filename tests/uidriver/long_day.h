// A long day at the window: many repairs in one session of the program, its handles and GDI
// and USER objects counted after each, printed as a table and checked to stay flat.
#pragma once

#include "tests/uidriver/operator_report.h"
#include "tests/uidriver/scenarios.h"

// Plays options.long_day_repairs repairs in the open window; false when the day could not be
// played to its end.
bool PlayLongDay(OperatorSession& session, const DriverOptions& options, OperatorReport& report);

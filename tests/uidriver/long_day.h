// A long day at a window: many repairs in one session of a program, its handles and GDI and
// USER objects counted after each, printed as a table and checked to stay flat.
#pragma once

#include <windows.h>

#include <functional>

#include "tests/uidriver/operator_report.h"

// Plays `repairs` repairs in the open window of the program with this process id, each by
// repairInTurn(number, fails), every failing_every-th failing (0: none); the counts must stay
// flat from repair `settled` on. False when the day could not be played to its end.
bool PlayLongDay(DWORD process_id, int repairs, int failing_every, int settled,
                 const std::function<bool(int number, bool fails)>& repair_in_turn,
                 OperatorReport& report);

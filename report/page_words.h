// The report page's words and figures in Russian: counts with the noun's form that goes with
// them, days and times as Russians write them, shares, where a run stopped, and the damage of
// a line.
#pragma once

#include <cstdint>
#include <string>

#include "report/records_summary.h"

// The noun's form after a count: one (1, 21), few (2–4, 22–24) or many (5–20, 25–30, 11–14).
const char* NounForm(int64_t count, const char* one, const char* few, const char* many);
// "15 запусков": the figure and the noun.
std::string Counted(int64_t count, const char* one, const char* few, const char* many);
// 2026-12-16 as 16.12.2026.
std::string DayText(const std::string& day);
// 2026-12-16T06:50:20.920Z as 16.12.2026 06:50.
std::string MinuteText(const std::string& time);
// 0.571 as "57,1 %"; "—" when there is none (negative).
std::string ShareText(double share);
// Where a run that did not repair its board stopped, in the exchange's words.
std::string StopText(const StopPoint& stop);
// A line's damage as the records' reader names it, in Russian.
std::string DamageText(const std::string& damage);

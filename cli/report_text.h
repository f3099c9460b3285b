// The summary of records as a person reads it on a terminal: the period, the outcomes in
// all, then per day, bench and port, where and why runs failed, repair times per image and
// the damaged lines; no line wider than the width given.
#pragma once

#include <string>

#include "report/records_summary.h"

std::string ReportText(const RecordsSummary& summary, int columns);

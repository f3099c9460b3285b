// The report of records as one HTML page a person looks at: the period and the outcomes, runs
// over time, where failures stop, repair times beside the line's floor, the ports and
// adapters of each bench, and the damaged lines, with charts drawn as inline SVG. The page is
// one self-contained UTF-8 file: no request leaves it (no script, style, font or image from
// elsewhere), it reads with scripts off and prints on A4. It carries the report's JSON, the
// text --json prints, in <script type="application/json" id="report-data">, so that a script
// can read the figures back. Its size follows the summary, not the records: every list it
// draws is cut (page_sections.h) and says so.
#pragma once

#include <string>
#include <vector>

#include "report/records_summary.h"

// The page of a summary; jsonText is the report's JSON as --json prints it (without its
// line end), embedded as ScriptSafeJson gives it.
std::string RecordsPage(const RecordsSummary& summary, const std::string& jsonText);

// The JSON text as it may stand inside the page's script element: every "</" written "<\/"
// and every "<!--" written "<\u0021--", escapes JSON reads as the same characters, so that the
// text parses to the same values. The exact text comes back by replacing "<\/" with "</"
// and "<\u0021--" with "<!--": neither occurs in the JSON the report prints.
std::string ScriptSafeJson(const std::string& jsonText);

// The page of every run in the records files, written to htmlPath whole or not at all: what
// a bench's front end saves. False with a message for the operator when a records file
// cannot be read, htmlPath is one of them, or the page cannot be written (no page is left
// then, and an earlier one stays as it was). Paths are the system's narrow strings.
bool WriteRecordsPage(const std::vector<std::string>& recordFiles, const std::string& htmlPath,
                      std::string& error);

// Lines of text fitted to a terminal's width: UTF-8 texts in which every character takes one
// column, padded, cut, or given in the richest of several forms that fits; percentages and
// bars as the status line and the station's screen show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Columns taken by a UTF-8 text: one per character.
int DisplayColumns(const std::string& text);
std::string PaddedLeft(const std::string& text, int columns);
std::string PaddedRight(const std::string& text, int columns);
// The text cut to at most columns characters.
std::string Cut(const std::string& text, int columns);
// The non-empty parts with the separator between them.
std::string Joined(const std::vector<std::string>& parts, const char* separator);
// The text's words in lines of at most `columns`; a word longer than a line is cut.
std::vector<std::string> Wrapped(const std::string& text, int columns);
// The first of the forms that fits, else the last one cut.
std::string FirstThatFits(const std::vector<std::string>& forms, int columns);

// Whole percent of total, at most 100; 0 when total is not known.
int Percent(int64_t bytes, int64_t total);
// [####....] of `cells` cells between the brackets.
std::string Bar(int64_t bytes, int64_t total, int cells);

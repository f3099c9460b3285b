/*
 * Measures, pads, cuts, joins and wraps UTF-8 text, counting one column for each byte that is not
 * a continuation byte (top bits 10), and builds the percent and bar texts. Cut stops before a
 * character's lead byte, so no sequence is split. FirstThatFits and Wrapped lean on Cut to keep
 * results within the width, and Joined skips empty parts so optional fields leave no stray
 * separators.
 */
#include "console/text_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int DisplayColumns(const std::string& text) {
    int columns = 0;
    for (char byte : text) {
        // For example, "Б" is two bytes, of which only the first counts, so it takes one column.
        columns += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    }
    return columns;
}

std::string PaddedLeft(const std::string& text, int columns) {
    const int missing = columns - DisplayColumns(text);
    // A text already wider than columns comes back unchanged, not cut.
    return missing > 0 ? std::string(static_cast<size_t>(missing), ' ') + text : text;
}

std::string PaddedRight(const std::string& text, int columns) {
    const int missing = columns - DisplayColumns(text);
    return missing > 0 ? text + std::string(static_cast<size_t>(missing), ' ') : text;
}

std::string Cut(const std::string& text, int columns) {
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // The character numbered `columns` from 0 is the first that does not fit. For example,
        // "abcd" cut to 2 stops at index 2 and gives "ab"; columns 0 gives "".
        if (startsCharacter && seen++ == columns) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string line;
    for (const std::string& part : parts) {
        if (part.empty()) {
            continue;
        }
        if (!line.empty()) {
            line += separator;
        }
        line += part;
    }
    return line;
}

std::string FirstThatFits(const std::vector<std::string>& forms, int columns) {
    for (const std::string& form : forms) {
        if (DisplayColumns(form) <= columns) {
            return form;
        }
    }
    // The forms must not be empty, since back() is read when none fits.
    return Cut(forms.back(), columns);
}

int Percent(int64_t bytes, int64_t total) {
    if (total <= 0) {
        return 0;
    }
    // Integer division floors, then the result is capped: 999 of 1000 gives 99.
    return static_cast<int>(std::min<int64_t>(100, bytes * 100 / total));
}

std::string Bar(int64_t bytes, int64_t total, int cells) {
    // Filled cells are floored and capped at cells: 3 of 10 bytes over 8 cells gives 2 '#' and 6
    // '.'.
    const int64_t filled = total > 0 ? std::min<int64_t>(cells, bytes * cells / total) : 0;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(cells - filled), '.') + "]";
}

std::vector<std::string> Wrapped(const std::string& text, int columns) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word = text.substr(at, space == std::string::npos ? space : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        const std::string longer = line.empty() ? word : line + " " + word;
        // A word joins the line while it fits or when the line is empty. For example, "ab cd ef"
        // in 5 gives "ab cd" and "ef". An over-long word is cut rather than left alone.
        if (DisplayColumns(longer) <= columns || line.empty()) {
            line = Cut(longer, columns);
            continue;
        }
        lines.push_back(line);
        line = Cut(word, columns);
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

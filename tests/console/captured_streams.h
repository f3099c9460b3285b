// Console streams that are files, read back by the tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "console/console_output.h"

struct CapturedStreams {
    // Anonymous temporary files, removed when the destructor closes them.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();

    ~CapturedStreams() {
        std::fclose(out);
        std::fclose(err);
    }
    ConsoleOutput::Streams Streams() const {
        ConsoleOutput::Streams streams;
        streams.out = out;
        streams.err = err;
        return streams;
    }
    static std::string Read(std::FILE* file) {
        // Flush, then reread from the start: each call returns all text written so far, and the
        // read leaves the position at the end.
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char block[4096];
        size_t count;
        while ((count = std::fread(block, 1, sizeof(block), file)) > 0) {
            text.append(block, count);
        }
        return text;
    }
    // The lines written to standard output.
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        std::string text = Read(out);
        size_t begin = 0;
        // Only newline-terminated lines count; a trailing partial line is left out.
        for (size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
            lines.push_back(text.substr(begin, end - begin));
        }
        return lines;
    }
};

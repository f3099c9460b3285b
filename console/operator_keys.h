// The keys the operator presses at a station: slot numbers that answer a slot's key prompt,
// and Enter. On a terminal single key presses are taken without echo and without waiting
// for Enter; from a pipe (scripts, tests) each line counts as its first character, an empty
// line as Enter. One implementation per platform.
#pragma once

#include <string>

class OperatorKeys {
public:
    OperatorKeys();   // takes the terminal, when standard input is one
    ~OperatorKeys();  // gives the terminal back as it was
    OperatorKeys(const OperatorKeys&) = delete;
    OperatorKeys& operator=(const OperatorKeys&) = delete;

    // The keys pressed since the last call, without waiting; Enter as '\n'.
    std::string Take();

private:
    struct Saved;
    Saved* saved_ = nullptr;
    std::string partialLine_;
};

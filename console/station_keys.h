// The operator's keys at a station as what they ask for: a slot's key (1 to 9, then a to g)
// or Enter answers a key prompt; kCheckedKey followed by a slot's key tells that the slot's
// cable and adapter were checked. Any other key after kCheckedKey cancels it.
#pragma once

#include <string>
#include <vector>

struct StationKey {
    enum class Kind { Prompt, Checked };
    Kind kind = Kind::Prompt;
    char key = 0;  // Prompt: the key as pressed
    int slot = 0;  // Checked: the slot, from 1
};

class StationKeys {
public:
    // The keys pressed since the last call (OperatorKeys::Take), in order.
    std::vector<StationKey> Take(const std::string& keys);

private:
    bool checking_ = false;  // kCheckedKey pressed: the next key names the slot
};

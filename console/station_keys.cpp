/*
 * Turns raw keys into station keys: kCheckedKey arms checking_, and the key after it is read as a
 * slot number through SlotOfKey; any other key becomes a prompt key. checking_ lasts across calls,
 * so a pair split between two calls still counts, while a key that names no slot after kCheckedKey
 * is dropped.
 */
#include "console/station_keys.h"

#include "console/station_screen.h"

std::vector<StationKey> StationKeys::Take(const std::string& keys) {
    std::vector<StationKey> taken;
    for (const char key : keys) {
        if (checking_) {
            checking_ = false;
            const int slot = SlotOfKey(key);
            if (slot > 0) {
                taken.push_back(StationKey{StationKey::Kind::Checked, 0, slot});
            }
        } else if (key == kCheckedKey) {
            checking_ = true;
        } else {
            taken.push_back(StationKey{StationKey::Kind::Prompt, key, 0});
        }
    }
    return taken;
}

// What the bench keeps from one use to the next, as Windows programs do: the slots chosen in
// its settings, the records file, the image and whether a doubtful slot is held. Kept under
// the user's registry key HKEY_CURRENT_USER\Software\RepairVELDLoader\Bench.
#pragma once

#include <string>
#include <vector>

struct BenchSettings {
    bool known = false;              // something was kept
    std::vector<std::string> ports;  // names or identities, as the station takes them
    bool allAdapters = false;
    std::string match;        // usb:VID:PID with allAdapters; empty: every adapter
    std::string recordsFile;  // the ANSI code page's text, as the engine opens files
    std::string imagePath;
    // A slot whose cable or adapter is in doubt takes no boards until checked.
    bool hold = false;
};

// Whether two settings make the same bench but for the hold: a change of the hold alone
// applies to the running bench, which keeps its slots in doubt and their history.
inline bool SameBenchButHold(const BenchSettings& a, const BenchSettings& b) {
    return a.ports == b.ports && a.allAdapters == b.allAdapters && a.match == b.match &&
           a.recordsFile == b.recordsFile && a.imagePath == b.imagePath;
}

BenchSettings LoadBenchSettings();
// False when the registry refused them; the bench goes on without.
bool SaveBenchSettings(const BenchSettings& settings);

// Listing the serial ports that can be opened: port numbers 0 to 254, one log line per
// port found and a count line.
#pragma once

#include <cstddef>

constexpr int kPortNumberCount = 255;

// What the scan needs from its window: the log and the port list.
class PortListView {
public:
    virtual ~PortListView() = default;
    // Appends a text of CR LF-ended lines to the log.
    virtual void AppendLog(const char* text) = 0;
    virtual void AddPortEntry(const char* name) = 0;
};

void ScanComPorts(PortListView& window);

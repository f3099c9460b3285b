// Listing the serial ports that can be opened: port numbers 0 to 254, one log line per
// port found and a count line.
#pragma once

#include <cstddef>

#include "ui/message_sink.h"

constexpr int kPortNumberCount = 255;

// The window's port list, with its log and message box.
class PortListView : public MessageSink {
public:
    virtual void AddPortEntry(const char* name) = 0;
};

void ScanComPorts(PortListView& window);

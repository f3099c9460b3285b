// A bench planned from what the operator asked for: ports by name or by the identity of their
// adapters, or every USB adapter (optionally of one VID:PID), and how many boards. Shared by
// every front end that starts a station.
#pragma once

#include <string>
#include <vector>

#include "station/station.h"

struct StationRequest {
    std::vector<std::string> ports;  // names or identities (usb:..., location:...), in order
    bool allAdapters = false;
    std::string match;  // usb:VID:PID; empty: every adapter
    int boards = 0;     // 0: no limit
};

// False with a message for the operator when a port or the match is not understood, when a
// port is given twice, or when an adapter's identity stands for more than one port present.
bool MakeStationPlan(const StationRequest& request, StationPlan& plan, std::string& error);

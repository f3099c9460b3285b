// What a record tells of a single run as it starts: the moment, the program and its version,
// the host, the port and what stands behind it, and the image's facts. The station's runs
// learn theirs on the slot.
#pragma once

#include <string>

#include "observe/run_observer.h"

// portName empty: no port was chosen. imagePath empty: the image is not known.
RunStart StartOfRun(const std::string& program, const std::string& portName,
                    const std::string& imagePath);

/*
 * Gathers a run's starting facts. Both clocks are read together: the wall clock for the record's
 * times and the steady clock for its duration. Port and image facts are added only when named.
 */
#include "records/run_start.h"

#include "observe/image_facts.h"
#include "records/host_name.h"
#include "repairveld_version.h"
#include "serial/port_identity.h"

RunStart StartOfRun(const std::string& program, const std::string& portName,
                    const std::string& imagePath) {
    RunStart start;
    start.wallTime = std::chrono::system_clock::now();
    start.time = std::chrono::steady_clock::now();
    start.program = program;
    start.toolVersion = REPAIRVELD_VERSION_TEXT;
    start.hostName = HostName();
    if (!portName.empty()) {
        start.portName = portName;
        start.portIdentity = DescribePort(portName);
    }
    if (!imagePath.empty()) {
        start.image = ReadImageFacts(imagePath);
    }
    return start;
}

/*
 * Prints the ports a scan finds: as JSON on standard output, as text lines on standard output, or
 * as a message on standard error when there are none.
 */
#include "cli/port_listing.h"

#include <cstdio>

#include "records/identity_json.h"
#include "records/json_text.h"
#include "serial/port_identity.h"
#include "serial/port_identity_text.h"

void PrintPortList(bool json) {
    const std::vector<PortIdentity> ports = ListPortIdentities();
    if (json) {
        std::printf("%s\n", JsonText(PortListJson(ports)).c_str());
    } else if (ports.empty()) {
        // An empty list as text goes to standard error only; with JSON the empty list is still
        // printed on standard output.
        std::fputs("repairveld: no serial port can be opened\n", stderr);
    } else {
        std::fputs(PortListText(ports).c_str(), stdout);
    }
    std::fflush(stdout);
}

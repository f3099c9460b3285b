/*
 * Reads the machine name through gethostname; a failed call gives empty text.
 */
#include "records/host_name.h"

#include <unistd.h>

#include <climits>

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // One byte less than the zeroed buffer is passed, so the name stays nul-terminated even when
    // the system cuts it short.
    if (gethostname(name, sizeof(name) - 1) != 0) {
        return std::string();
    }
    return name;
}

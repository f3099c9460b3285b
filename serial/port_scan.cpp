// The scan of port numbers 0 to 254: every name that opens is logged and listed, then the
// count is logged.
#include "serial/port_scan.h"

#include <cstdio>
#include <cstring>

#include "serial/port_names.h"
#include "serial/port_probe.h"

void ScanComPorts(PortListView& window) {
    char string[100];
    char str[1024];
    int found = 0;
    for (int number = 0; number < kPortNumberCount; ++number) {
        for (int family = 0; family < PortNameFamilyCount(); ++family) {
            std::memset(string, 0, sizeof(string));
            // A name cut short would be another device's name: such a name is not probed.
            if (!FormatPortName(number, family, string, sizeof(string)) || !ProbeComPort(string)) {
                continue;
            }
            std::snprintf(str, sizeof(str), "'%s'\r\n", string);
            window.AppendLog(str);
            window.AddPortEntry(string);
            ++found;
        }
    }
    std::snprintf(str, sizeof(str), "Найдено %d портов\r\n", found);
    window.AppendLog(str);
}

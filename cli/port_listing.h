// --list: the ports the scan finds, each with what the system knows of it, on standard
// output as one line a port or as a JSON array.
#pragma once

void PrintPortList(bool json);

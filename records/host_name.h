// The name of the machine a record was made on, in UTF-8. One implementation per platform.
#pragma once

#include <string>

// Empty when the system does not tell.
std::string HostName();

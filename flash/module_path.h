// The full path of the running executable, as the platform reports it.
#pragma once

#include <cstddef>

// False when the path cannot be learnt; a path longer than the buffer arrives cut.
bool GetOwnModulePath(char* path, size_t size);

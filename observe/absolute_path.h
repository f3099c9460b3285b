// A path made whole against the current folder, as the system would resolve it now: records
// are read where the run's folder is not known. One implementation per platform; both leave
// the path as it is when the system cannot tell.
#pragma once

#include <string>

std::string AbsolutePath(const std::string& path);

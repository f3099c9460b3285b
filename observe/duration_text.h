// A duration as people read it on a screen: m:ss, or h:mm:ss from an hour on.
#pragma once

#include <string>

std::string Duration(double seconds);

// JSON as text for standard output and files: compact on one line unless an indent is
// given. Texts that are not valid UTF-8 (a device's strings, a path) are written with
// replacement marks instead of making the library throw.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

template <typename Json>
std::string JsonText(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

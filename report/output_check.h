// A report's outputs kept off its inputs: an output (the CSV, the page) that is the same file
// as a records file read, by identity and not by spelling (a link to it too), would destroy
// the records; two outputs that are one file would lose one of them. Asked before anything is
// opened for writing; the working file an output is made in is always a new file (OutputFile).
#pragma once

#include <string>
#include <vector>

// False with the reason for the first output that may not be written.
bool OutputsApartFromInputs(const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs, std::string& error);

// Reading command-line arguments: unsigned numbers and texts with C escapes, without
// exceptions; each reader says what was wrong in an error text.
#pragma once

#include <cstdint>
#include <string>

// A whole argument as an unsigned number (decimal, or hexadecimal with 0x) up to max.
bool ParseUnsignedArg(const std::string& text, uint64_t max, uint64_t& value, std::string& error);

// Decodes \a \b \f \n \r \t \v \\ \' \" \?, \xH or \xHH (one or two hex digits) and octal
// \N, \NN or \NNN into the bytes they stand for; other characters stand for themselves.
bool DecodeEscapes(const std::string& text, std::string& bytes, std::string& error);

// The bytes as a reader would want them in a report: 'A' for printable ones, 0x0D otherwise.
std::string DescribeBytes(const uint8_t* bytes, size_t count);

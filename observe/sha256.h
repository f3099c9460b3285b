// SHA-256 of a byte stream fed in pieces. One implementation per platform: nettle on Linux
// (sha256_posix.cpp), CryptoAPI on Windows (sha256_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Update(const void* bytes, size_t count);
    // The digest as 64 lower-case hex digits; empty when the platform could not compute it.
    // Ends the hashing: no Update after it.
    std::string HexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// 32 bytes as 64 lower-case hex digits.
std::string HexDigits(const uint8_t* bytes, size_t count);

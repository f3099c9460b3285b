// SHA-256 through nettle.
#include "observe/sha256.h"

#include <nettle/sha2.h>

// Holds the nettle context behind the pointer, so the header names no nettle type.
struct Sha256::State {
    sha256_ctx context;
};

Sha256::Sha256() : state_(new State) {
    sha256_init(&state_->context);
}

Sha256::~Sha256() = default;

void Sha256::Update(const void* bytes, size_t count) {
    sha256_update(&state_->context, count, static_cast<const uint8_t*>(bytes));
}

std::string Sha256::HexDigest() {
    uint8_t digest[SHA256_DIGEST_SIZE];
    // sha256_digest fills all 32 bytes, so this side always returns 64 digits, never the empty
    // text.
    sha256_digest(&state_->context, sizeof(digest), digest);
    return HexDigits(digest, sizeof(digest));
}

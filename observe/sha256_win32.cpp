// SHA-256 through CryptoAPI: the AES provider has SHA-256 from Windows XP SP3 on. A provider
// or hash that cannot be had leaves the digest empty.
#include "observe/sha256.h"

#include <windows.h>
#include <wincrypt.h>

namespace {

// CALG_SHA_256: the headers name it only for targets after Windows XP SP2.
constexpr ALG_ID kSha256Algorithm = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

}  // namespace

struct Sha256::State {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    bool failed = false;
};

Sha256::Sha256() : state_(new State) {
    if (!CryptAcquireContextW(&state_->provider, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT) ||
        !CryptCreateHash(state_->provider, kSha256Algorithm, 0, 0, &state_->hash)) {
        state_->failed = true;
    }
}

Sha256::~Sha256() {
    if (state_->hash != 0) {
        CryptDestroyHash(state_->hash);
    }
    if (state_->provider != 0) {
        CryptReleaseContext(state_->provider, 0);
    }
}

void Sha256::Update(const void* bytes, size_t count) {
    const BYTE* data = static_cast<const BYTE*>(bytes);
    while (!state_->failed && count > 0) {
        const DWORD piece = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        state_->failed = !CryptHashData(state_->hash, data, piece, 0);
        data += piece;
        count -= piece;
    }
}

std::string Sha256::HexDigest() {
    BYTE digest[32];
    DWORD size = sizeof(digest);
    if (state_->failed || !CryptGetHashParam(state_->hash, HP_HASHVAL, digest, &size, 0) ||
        size != sizeof(digest)) {
        return std::string();
    }
    return HexDigits(digest, sizeof(digest));
}

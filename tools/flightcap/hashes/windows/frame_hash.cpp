// SHA-256 from Windows' own cryptography (CNG, bcrypt.dll): no library to ship.
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <stdexcept>
#include <string>

#include "tools/flightcap/hashes/hash_printer.h"
#include "tools/flightcap/messages/usage_error.h"

namespace {

constexpr ULONG sha256Bytes = 32;

// Opened once and kept for the life of the process.
BCRYPT_ALG_HANDLE sha256() {
    static const BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE opened = nullptr;
        if (!BCRYPT_SUCCESS(
                BCryptOpenAlgorithmProvider(&opened, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
            throw RunFailure("SHA-256 is not available (BCryptOpenAlgorithmProvider)");
        }
        return opened;
    }();
    return algorithm;
}

}  // namespace

std::string frameHash(const uint8_t* bytes) {
    UCHAR digest[sha256Bytes];
    // BCryptHash takes the input as not const, but only reads it.
    if (!BCRYPT_SUCCESS(BCryptHash(sha256(), nullptr, 0, const_cast<PUCHAR>(bytes), frameBufferSize,
                                   digest, sha256Bytes))) {
        throw RunFailure("SHA-256 failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (const UCHAR value : digest) {
        text += hex[value >> 4];
        text += hex[value & 15];
    }
    return text;
}

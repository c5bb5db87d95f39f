// SHA-256 from OpenSSL; the Windows build has its own (windows/frame_hash.cpp).
#include <openssl/evp.h>

#include <string>

#include "tools/flightcap/hashes/hash_printer.h"
#include "tools/flightcap/messages/usage_error.h"

// `bytes` must point to at least frameBufferSize bytes, whatever the pass. The 32 bytes of the
// digest become 64 characters.
std::string frameHash(const uint8_t* bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes, frameBufferSize, digest, &length, EVP_sha256(), nullptr) != 1) {
        throw RunFailure("SHA-256 failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // The high half goes first, so the byte 0x2F becomes "2f".
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

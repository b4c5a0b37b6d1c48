// libFuzzer target: any bytes as a relay answer body or as the relay's public key.
#include "practice/Crypto.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::array<uint8_t, 32> key{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                             17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const std::span<const uint8_t> bytes(data, size);
    std::string why;
    (void)sarnevo::Crypto::DecryptBody(bytes, key, &why);
    (void)sarnevo::Crypto::ParsePublicKeyDer(bytes, &why);
    return 0;
}

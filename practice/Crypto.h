// Key agreement with the practice's relay key and the AES framing of commands and answers.
//
// Command body: 00 00 00 01 | AES-ECB(IV) | AES-CBC-PKCS#7(IV, text), all under the 32-byte session key.
// Answers come back in the same layout as Base64 text.
#pragma once

#include "practice/SecureBytes.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace sarnevo {

struct PKeyDeleter {
    void operator()(EVP_PKEY* k) const;
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, PKeyDeleter>;

// The operating system's CSPRNG through OpenSSL's DRBG.
class SecureRandom {
public:
    bool NextBytes(std::span<uint8_t> out);
};

class Crypto {
public:
    SecureRandom sr;

    // Base64 SubjectPublicKeyInfo of the relay's EC key -> SHA-256 of the ECDH agreement in exactly
    // n = field bytes. keyTemp receives the new ephemeral key pair. Empty on failure (reason in error).
    SecureBytes CalcSessionKey(std::string_view publicKeyFromServer, PKeyPtr& keyTemp,
                               std::string* error = nullptr);
    // Command text -> command body. Empty when the key is not 32 bytes or the cipher fails.
    Bytes EncryptWithAES(std::string_view plain, std::span<const uint8_t> sessionKey);
    // Base64 answer -> text. Nothing on bad Base64, a body shorter than one cipher block after the
    // header, wrong padding or text that is not UTF-8. The four header bytes are not examined.
    std::optional<std::string> DecryptWithAES(std::string_view sEncrypted,
                                              std::span<const uint8_t> sessionKey,
                                              std::string* error = nullptr);

    // --- building blocks (also used by the relay stand-in and the tests) ---

    // A big-endian integer in any length (a two's-complement form with a leading zero byte, or one
    // shorter than n) -> exactly n bytes.
    static SecureBytes FixedLength(std::span<const uint8_t> bigEndian, size_t n);
    // The x coordinate of own·peer in the curve's field length. Empty on failure.
    static SecureBytes Agree(EVP_PKEY* own, EVP_PKEY* peer, std::string* error = nullptr);
    static SecureBytes Sha256(std::span<const uint8_t> data);
    // DER SubjectPublicKeyInfo of a key's public half (named curve, uncompressed point).
    static Bytes PublicKeyDer(EVP_PKEY* key);
    static PKeyPtr ParsePublicKeyDer(std::span<const uint8_t> der, std::string* error = nullptr);
    // A fresh key pair on the domain parameters of key.
    static PKeyPtr GenerateLike(EVP_PKEY* key, std::string* error = nullptr);
    static PKeyPtr GenerateOnCurve(const char* curveName);
    // Raw AES-256 (the body layout above) with a caller-chosen IV: the tests' and the relay's view.
    static Bytes EncryptWithIV(std::string_view plain, std::span<const uint8_t> key,
                               std::span<const uint8_t, 16> iv);
    static std::optional<std::string> DecryptBody(std::span<const uint8_t> body, std::span<const uint8_t> key,
                                                  std::string* error = nullptr);
};

} // namespace sarnevo

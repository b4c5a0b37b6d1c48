/*
 * Turns a peer's EC public key into a 32-byte session key and uses such keys to seal and open
 * AES-256 message bodies through OpenSSL. CalcSessionKey chains Base64 decoding, key parsing,
 * ephemeral key generation, agreement and hashing; its result is the key that EncryptWithAES and
 * DecryptWithAES expect. Both directions run RunCipher twice, once over the IV block in ECB and
 * once over the text in CBC. Failures come back as null pointers, empty buffers or empty
 * optionals, and functions that take an error string put the reason there.
 */
#include "practice/Crypto.h"

#include "practice/Base64.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <cstring>

namespace sarnevo {

void PKeyDeleter::operator()(EVP_PKEY* k) const {
    EVP_PKEY_free(k);
}

namespace {
struct CtxDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using PKeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxDeleter>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

void SetError(std::string* error, const char* what) {
    // A null error means the caller does not want the reason; OpenSSL's error queue is then left
    // as it is.
    if (!error) return;
    *error = what;
    // Takes the newest queued OpenSSL error as the detail. The queue is emptied afterwards so that
    // a later message cannot pick up this failure's entry.
    if (const unsigned long e = ERR_peek_last_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        *error += ": ";
        *error += buf;
    }
    ERR_clear_error();
}

// Fetched once: the implicit fetch behind EVP_aes_256_cbc() costs more than the cipher on short texts.
const EVP_CIPHER* Cipher(bool cbc) {
    // Function statics are initialised once, also under concurrent first calls, and stay for the
    // life of the process. A failed fetch leaves null, which RunCipher tests before use.
    static EVP_CIPHER* ecb = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    static EVP_CIPHER* cbcCipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cbc ? cbcCipher : ecb;
}

constexpr size_t kHeader = 4;
constexpr size_t kBlock = 16;
constexpr uint8_t kHeaderBytes[kHeader] = {0, 0, 0, 1};

// One AES pass over in; padding on or off. False on any cipher failure (bad padding included).
bool RunCipher(bool encrypt, bool cbc, bool padding, std::span<const uint8_t> key, const uint8_t* iv,
               std::span<const uint8_t> in, uint8_t* out, size_t& outLen) {
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx || !Cipher(cbc)) return false;
    // The cipher reads 32 key bytes whatever the span's size, so the callers check the key length
    // first.
    if (EVP_CipherInit_ex2(ctx.get(), Cipher(cbc), key.data(), cbc ? iv : nullptr, encrypt ? 1 : 0,
                           nullptr) != 1)
        return false;
    // Without padding the input must be whole blocks, as the single IV block is. With it,
    // encryption appends 1 to 16 bytes and decryption checks and strips them.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &n1, in.data(), static_cast<int>(in.size())) != 1) return false;
    // Final continues behind the n1 bytes already written. When decrypting with padding, the last
    // block is held back until here, so wrong padding shows up in this call and not in the update.
    if (EVP_CipherFinal_ex(ctx.get(), out + n1, &n2) != 1) return false;
    outLen = static_cast<size_t>(n1 + n2);
    return true;
}
} // namespace

bool SecureRandom::NextBytes(std::span<uint8_t> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

SecureBytes Crypto::FixedLength(std::span<const uint8_t> b, size_t n) {
    SecureBytes out(n, 0);
    if (b.empty() || n == 0) return out;
    // Keeps the low-order end of the number. With n = 4, 00 A1 B2 C3 D4 becomes A1 B2 C3 D4, and
    // 01 02 becomes 00 00 01 02. Empty input gives n zero bytes.
    if (b.size() >= n) {
        std::memcpy(out.data(), b.data() + (b.size() - n), n);
    } else {
        std::memcpy(out.data() + (n - b.size()), b.data(), b.size());
    }
    return out;
}

SecureBytes Crypto::Sha256(std::span<const uint8_t> data) {
    SecureBytes md(32);
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md.data(), &len, EVP_sha256(), nullptr) != 1 || len != 32)
        return {};
    return md;
}

PKeyPtr Crypto::ParsePublicKeyDer(std::span<const uint8_t> der, std::string* error) {
    const unsigned char* p = der.data();
    PKeyPtr key(d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())));
    // d2i_PUBKEY moves p past the bytes it consumed; comparing it with the end rejects input with
    // trailing bytes.
    if (!key || p != der.data() + der.size()) {
        SetError(error, "relay key is not a DER SubjectPublicKeyInfo");
        return nullptr;
    }
    if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) {
        SetError(error, "relay key is not an EC key");
        return nullptr;
    }
    return key;
}

PKeyPtr Crypto::GenerateLike(EVP_PKEY* like, std::string* error) {
    // The peer key serves as a template for its curve parameters only; its private half is not
    // needed.
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, like, nullptr));
    EVP_PKEY* raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) {
        SetError(error, "ephemeral key generation failed");
        return nullptr;
    }
    PKeyPtr key(raw);
    // A key made from a peer key keeps that key's parameter form; the envelope names the curve.
    EVP_PKEY_set_utf8_string_param(key.get(), OSSL_PKEY_PARAM_EC_ENCODING, OSSL_PKEY_EC_ENCODING_GROUP);
    // Drops anything the parameter call may have queued, so that a later SetError does not report
    // it.
    ERR_clear_error();
    return key;
}

PKeyPtr Crypto::GenerateOnCurve(const char* curveName) {
    EVP_PKEY* raw = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curveName);
    return PKeyPtr(raw);
}

SecureBytes Crypto::Agree(EVP_PKEY* own, EVP_PKEY* peer, std::string* error) {
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr));
    size_t len = 0;
    // The derive call with a null buffer computes nothing but the length to allocate.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1 || len == 0) {
        SetError(error, "key agreement failed");
        return {};
    }
    // OpenSSL reports the field length n; the value itself may come shorter or longer in other
    // encodings, so it is normalised to exactly n bytes either way.
    const size_t n = len;
    SecureBytes z(len);
    if (EVP_PKEY_derive(ctx.get(), z.data(), &len) != 1) {
        SetError(error, "key agreement failed");
        return {};
    }
    // The second derive stores the true length in len. If a 32-byte field yields 31 bytes, the
    // buffer is cut to 31 and FixedLength puts one zero in front; without that the hash would
    // differ from the peer's.
    z.resize(len);
    return FixedLength(z, n);
}

Bytes Crypto::PublicKeyDer(EVP_PKEY* key) {
    unsigned char* der = nullptr;
    // With der null, i2d_PUBKEY allocates the buffer itself, hence the copy and OPENSSL_free.
    const int len = i2d_PUBKEY(key, &der);
    if (len <= 0) return {};
    Bytes out(der, der + len);
    OPENSSL_free(der);
    return out;
}

SecureBytes Crypto::CalcSessionKey(std::string_view publicKeyFromServer, PKeyPtr& keyTemp,
                                   std::string* error) {
    const auto der = Base64::Decode(publicKeyFromServer);
    if (!der) {
        if (error) *error = "relay key is not Base64";
        return {};
    }
    PKeyPtr peer = ParsePublicKeyDer(*der, error);
    if (!peer) return {};
    PKeyPtr own = GenerateLike(peer.get(), error);
    if (!own) return {};
    SecureBytes z = Agree(own.get(), peer.get(), error);
    if (z.empty()) return {};
    SecureBytes key = Sha256(z);
    if (key.empty()) {
        if (error) *error = "SHA-256 failed";
        return {};
    }
    // Assigned only once every step has succeeded, so a failed call leaves the caller's earlier
    // key pair in place.
    keyTemp = std::move(own);
    return key;
}

Bytes Crypto::EncryptWithIV(std::string_view plain, std::span<const uint8_t> key,
                            std::span<const uint8_t, 16> iv) {
    if (key.size() != 32) return {};
    // PKCS#7 adds at least one byte: 15 bytes of text give 16 of cipher text, and 16 give 32.
    const size_t cipherLen = (plain.size() / kBlock + 1) * kBlock;
    Bytes out(kHeader + kBlock + cipherLen + kBlock);
    std::memcpy(out.data(), kHeaderBytes, kHeader);
    size_t n = 0;
    // The IV travels as one ECB block, while the CBC pass below chains from the plain iv.
    // DecryptBody undoes the two in the same order.
    if (!RunCipher(true, false, false, key, nullptr, iv, out.data() + kHeader, n) || n != kBlock) return {};
    if (!RunCipher(true, true, true, key, iv.data(), AsBytes(plain), out.data() + kHeader + kBlock, n))
        return {};
    out.resize(kHeader + kBlock + n);
    return out;
}

Bytes Crypto::EncryptWithAES(std::string_view plain, std::span<const uint8_t> sessionKey) {
    uint8_t iv[kBlock];
    if (!sr.NextBytes(iv)) return {};
    Bytes out = EncryptWithIV(plain, sessionKey, std::span<const uint8_t, 16>(iv, kBlock));
    SecureZero(iv, sizeof iv);
    return out;
}

std::optional<std::string> Crypto::DecryptBody(std::span<const uint8_t> b, std::span<const uint8_t> key,
                                               std::string* error) {
    if (key.size() != 32) {
        if (error) *error = "no session key";
        return std::nullopt;
    }
    // The shortest accepted body is 4 + 16 + 16 = 36 bytes, the next 52; a body of 40 fails the
    // block test.
    if (b.size() < kHeader + 2 * kBlock || (b.size() - kHeader) % kBlock != 0) {
        if (error) *error = "answer body has a wrong length";
        return std::nullopt;
    }
    uint8_t iv[kBlock];
    size_t n = 0;
    if (!RunCipher(false, false, false, key, nullptr, b.subspan(kHeader, kBlock), iv, n) || n != kBlock) {
        SetError(error, "answer IV does not decrypt");
        return std::nullopt;
    }
    std::string text(b.size() - kHeader - kBlock, '\0');
    const bool ok = RunCipher(false, true, true, key, iv, b.subspan(kHeader + kBlock),
                              reinterpret_cast<uint8_t*>(text.data()), n);
    // Wiped before ok is looked at, so that both outcomes clear it.
    SecureZero(iv, sizeof iv);
    if (!ok) {
        SetError(error, "answer does not decrypt (padding)");
        return std::nullopt;
    }
    // The buffer was sized for the whole cipher text; n is what remains after the padding is
    // stripped.
    text.resize(n);
    // Under a wrong key the padding can come out valid by chance; this catches garbage that is not
    // text.
    if (!IsValidUtf8(text)) {
        if (error) *error = "answer is not UTF-8";
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> Crypto::DecryptWithAES(std::string_view sEncrypted,
                                                  std::span<const uint8_t> sessionKey, std::string* error) {
    const auto b = Base64::Decode(sEncrypted);
    if (!b) {
        if (error) *error = "answer is not Base64";
        return std::nullopt;
    }
    return DecryptBody(*b, sessionKey, error);
}

} // namespace sarnevo

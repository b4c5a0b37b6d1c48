// Key agreement and AES framing against published vectors (RFC 7027 A.1, FIPS-197 C.3, SP 800-38A F.2.5).
#include "practice/Crypto.h"
#include "practice/Base64.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <string>
#include <vector>

namespace sarnevo {
namespace {

// Checks key agreement, the encrypted message body and the strict text decoders. Known values are
// kept as hex: Hex turns them into bytes, dropping an odd last digit, and ToHex turns results back
// for comparison. The session key tests play the relay themselves: they hand CalcSessionKey a
// public key whose private half they hold, then repeat the agreement from that side and hash it.
// The body tests pass a fixed IV where exact bytes are compared, and let EncryptWithAES choose one
// where only lengths or the way back matter.
Bytes Hex(std::string_view h) {
    Bytes out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}
// A template because both Bytes and SecureBytes are printed. High half first, so 0x8e becomes
// "8e"; the digits are lower case, and expected strings have to be too.
template <class B> std::string ToHex(const B& b) {
    static constexpr char k[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += k[c >> 4];
        s += k[c & 15];
    }
    return s;
}

// The cast to unsigned char matters because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// RFC 7027, Appendix A.1 (brainpoolP256r1).
constexpr const char* kDA = "81DB1EE100150FF2EA338D708271BE38300CB54241D79950F77B063039804F1D";
// An uncompressed point: the byte 04, then X and Y with 32 bytes each, 65 bytes in all.
constexpr const char* kQA = "0444106E913F92BC02A1705D9953A8414DB95E1AAA49E81D9E85F929A8E3100BE5"
                            "8AB4846F11CACCB73CE49CBDD120F5A900A69FD32C272223F789EF10EB089BDC";
constexpr const char* kDB = "55E40BC41E37E3E2AD25C3C6654511FFA8474A91A0032087593852D3E7D76BD3";
constexpr const char* kQB = "048D2D688C6CF93E1160AD04CC4429117DC2C41825E1E9FCA0ADDD34E6F1B39F7B"
                            "990C57520812BE512641E47034832106BC7D3E8DD0E4C7F1136D7006547CEC6A";
// The X coordinate of the shared point, in lower case so that it compares directly with ToHex.
constexpr const char* kXZ = "89afc39d41d3b327814b80940b042590f96556ec91e6ae7939bce31f3a18bf2b";
// The named-curve SubjectPublicKeyInfo prefix of a brainpoolP256r1 key (id-ecPublicKey,
// OID 1.3.36.3.3.2.8.1.1.7).
constexpr const char* kSpkiPrefix = "305a301406072a8648ce3d020106092b240303020801010703420004";

// Builds a key pair, or only a public key when privHex is null. The caller owns the result through
// PKeyPtr.
PKeyPtr BrainpoolKey(const char* privHex, const char* pubHex) {
    const Bytes pub = Hex(pubHex);
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "brainpoolP256r1", 0);
    // The builder keeps a pointer to these bytes, not a copy, so pub has to live until
    // OSSL_PARAM_BLD_to_param has run. The same goes for priv, which is therefore freed only at
    // the end.
    OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, pub.data(), pub.size());
    BIGNUM* priv = nullptr;
    if (privHex) {
        BN_hex2bn(&priv, privHex);
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_PRIV_KEY, priv);
    }
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    EVP_PKEY* key = nullptr;
    EVP_PKEY_fromdata_init(ctx);
    EVP_PKEY_fromdata(ctx, &key, privHex ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    // Still null for a public key, which BN_free accepts.
    BN_free(priv);
    return PKeyPtr(key);
}

TEST(Crypto, AgreementMatchesRfc7027FromBothSides) {
    PKeyPtr a = BrainpoolKey(kDA, kQA), b = BrainpoolKey(kDB, kQB);
    // The peers are built without their private halves, so each agreement has only what that side
    // would really know.
    PKeyPtr qa = BrainpoolKey(nullptr, kQA), qb = BrainpoolKey(nullptr, kQB);
    ASSERT_TRUE(a && b && qa && qb);
    EXPECT_EQ(ToHex(Crypto::Agree(a.get(), qb.get())), kXZ);
    EXPECT_EQ(ToHex(Crypto::Agree(b.get(), qa.get())), kXZ);
    // The RFC's public key B as the relay would publish it.
    EXPECT_EQ(ToHex(Crypto::PublicKeyDer(qb.get())), Lower(std::string(kSpkiPrefix) + std::string(kQB + 2)));
}

// The ephemeral key is random, so no fixed result can be expected; the test compares the two sides
// instead.
TEST(Crypto, SessionKeyIsSha256OfTheAgreementWithTheNewEphemeralKey) {
    PKeyPtr b = BrainpoolKey(kDB, kQB);
    const std::string relayKey = Base64::Encode(Crypto::PublicKeyDer(b.get()));
    Crypto crypto;
    PKeyPtr keyTemp;
    const SecureBytes key = crypto.CalcSessionKey(relayKey, keyTemp);
    ASSERT_EQ(key.size(), 32u);
    ASSERT_TRUE(keyTemp);
    // The relay side, from its private key and the ephemeral public key, reaches the same key.
    const SecureBytes z = Crypto::Agree(b.get(), keyTemp.get());
    ASSERT_EQ(z.size(), 32u);
    EXPECT_EQ(ToHex(Crypto::Sha256(z)), ToHex(key));
    // The ephemeral key travels as a named-curve SPKI with an uncompressed point.
    const Bytes der = Crypto::PublicKeyDer(keyTemp.get());
    // 28 bytes of prefix, whose last byte is the point's 04, plus 64 bytes for X and Y.
    ASSERT_EQ(der.size(), 92u);
    EXPECT_EQ(ToHex(der).substr(0, std::string(kSpkiPrefix).size()), kSpkiPrefix);
    // A second derivation makes a new key pair and a new key.
    PKeyPtr second;
    EXPECT_NE(ToHex(crypto.CalcSessionKey(relayKey, second)), ToHex(key));
}

// The ephemeral key has to follow the curve named in the relay's key. The agreed value grows with
// the curve, while the session key stays at 32 bytes because it is a SHA-256 hash.
TEST(Crypto, SessionKeyWorksForOtherCurvesTheKeyNames) {
    PKeyPtr relay = Crypto::GenerateOnCurve("P-384");
    ASSERT_TRUE(relay);
    Crypto crypto;
    PKeyPtr keyTemp;
    const SecureBytes key = crypto.CalcSessionKey(Base64::Encode(Crypto::PublicKeyDer(relay.get())), keyTemp);
    ASSERT_EQ(key.size(), 32u);
    const SecureBytes z = Crypto::Agree(relay.get(), keyTemp.get());
    EXPECT_EQ(z.size(), 48u); // (384 + 7) / 8
    EXPECT_EQ(ToHex(Crypto::Sha256(z)), ToHex(key));
}

TEST(Crypto, UnusableRelayKeysFailWithoutTouchingTheKeyPair) {
    // The bit count is a variadic argument read as size_t, so a plain int would have the wrong
    // type.
    PKeyPtr rsa(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{1024}));
    // Each case gets further than the one before: no text, text that is not Base64, valid DER that
    // holds just the integer 0, and a real public key of the wrong kind.
    const std::string cases[] = {"", "not base64!", Base64::Encode(Hex("3003020100")),
                                 Base64::Encode(Crypto::PublicKeyDer(rsa.get()))};
    for (const std::string& relayKey : cases) {
        Crypto crypto;
        // Starts with a key in place, so the pointer comparison below can show that a failure
        // leaves it there.
        PKeyPtr keyTemp = Crypto::GenerateOnCurve("brainpoolP256r1");
        EVP_PKEY* before = keyTemp.get();
        std::string why;
        EXPECT_TRUE(crypto.CalcSessionKey(relayKey, keyTemp, &why).empty()) << relayKey;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(keyTemp.get(), before);
    }
}

// Both sides must hash the same number of bytes; a value that lost or gained a leading zero byte
// would give another key.
TEST(Crypto, AgreementIsHashedInExactlyFieldLengthBytes) {
    struct Case {
        const char* in;
        size_t n;
        const char* out;
    };
    const Case cases[] = {
        {"00ff0102", 3, "ff0102"},   // two's complement with a leading zero byte: last n bytes
        {"0102", 4, "00000102"},     // shorter than n: zero bytes in front
        {"0a0b0c0d", 4, "0a0b0c0d"}, // exactly n
        {"", 2, "0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToHex(Crypto::FixedLength(Hex(c.in), c.n)), c.out) << c.in;
}

TEST(Crypto, CommandBodyUsesEcbForTheIvAndCbcForTheText) {
    // FIPS-197 C.3: AES-256 of 00112233… under 000102…1f, here the IV block.
    const Bytes k1 = Hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const Bytes iv1 = Hex("00112233445566778899aabbccddeeff");
    const Bytes b1 = Crypto::EncryptWithIV("", k1, std::span<const uint8_t, 16>(iv1.data(), 16));
    // 4 bytes of header, 16 of encrypted IV and 16 of text: padding turns even an empty text into
    // one whole block.
    ASSERT_EQ(b1.size(), 36u);
    EXPECT_EQ(ToHex(Bytes(b1.begin(), b1.begin() + 20)), "000000018ea2b7ca516745bfeafc49904b496089");

    // SP 800-38A F.2.5: CBC-AES256, the first two blocks; a whole block of padding follows.
    const Bytes k2 = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv2 = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes plain = Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const Bytes b2 = Crypto::EncryptWithIV(std::string(plain.begin(), plain.end()), k2,
                                           std::span<const uint8_t, 16>(iv2.data(), 16));
    ASSERT_EQ(b2.size(), 4u + 16 + 48);
    // Skips the header and IV (4 + 16) and compares two blocks. The third holds only padding,
    // which the published vector does not cover.
    EXPECT_EQ(ToHex(Bytes(b2.begin() + 20, b2.begin() + 52)),
              "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d");
}

TEST(Crypto, BodyLengthFollowsThePadding) {
    Crypto crypto;
    const Bytes key(32, 7);
    EXPECT_EQ(crypto.EncryptWithAES("", key).size(), 36u);
    EXPECT_EQ(crypto.EncryptWithAES(std::string(15, 'a'), key).size(), 36u);
    // Padding is always added, so 15 bytes fill one block but 16 need a second: 4 + 16 + 32 = 52.
    EXPECT_EQ(crypto.EncryptWithAES(std::string(16, 'a'), key).size(), 52u);
    EXPECT_TRUE(crypto.EncryptWithAES("x", Bytes(16, 1)).empty()); // not an AES-256 key
    // Fresh IV each time.
    EXPECT_NE(crypto.EncryptWithAES("same", key), crypto.EncryptWithAES("same", key));
}

TEST(Crypto, AnswersOpenWhateverTheirHeaderAndRefuseWhatIsBroken) {
    Crypto crypto;
    const Bytes key(32, 0x42);
    Bytes body = crypto.EncryptWithAES("{\"error\":0,\"name\":\"Müller\"}", key);
    // Two of the four header bytes are overwritten, and the body must still open.
    body[0] = 0xff;
    body[3] = 0x17;
    EXPECT_EQ(crypto.DecryptWithAES(Base64::Encode(body), key), "{\"error\":0,\"name\":\"Müller\"}");

    const uint8_t ivBytes[16] = {};
    // Encrypted correctly with the right key, so only the check of the decrypted text can refuse
    // it.
    const Bytes notUtf8 = Crypto::EncryptWithIV("ok \xff\xfe", key, ivBytes);
    Bytes truncated = body;
    // One byte less than the smallest body, 4 + 16 + 16 = 36.
    truncated.resize(35);
    Bytes unaligned = body;
    // The 28-byte text pads to 32, so one more byte leaves 33, which is no multiple of 16.
    unaligned.push_back(0);
    struct Case {
        const char* what;
        std::string text;
        Bytes key;
    };
    const Case cases[] = {
        {"not Base64", "***", key},
        {"wrong Base64 padding", Base64::Encode(body) + "=", key},
        {"shorter than header, IV and one block", Base64::Encode(truncated), key},
        {"not whole blocks", Base64::Encode(unaligned), key},
        {"wrong key (padding)", Base64::Encode(body), Bytes(32, 0x43)},
        {"no session key", Base64::Encode(body), Bytes()},
        {"not UTF-8", Base64::Encode(notUtf8), key},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(crypto.DecryptWithAES(c.text, c.key, &why).has_value()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// The lengths cover every padding form. For "f", 0x66, the first six bits are 25, Z, and the last
// two with four zero bits are 32, g; two = signs fill the group.
TEST(Base64, EncodesAndDecodesStrictly) {
    const std::pair<const char*, const char*> pairs[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
    for (auto [plain, b64] : pairs) {
        EXPECT_EQ(Base64::Encode(AsBytes(plain)), b64);
        const auto back = Base64::Decode(b64);
        ASSERT_TRUE(back);
        EXPECT_EQ(std::string(back->begin(), back->end()), plain);
    }
    // Refused are short or surplus padding, data after padding, line breaks and spaces, two
    // encodings joined together, and the URL alphabet with - and _.
    for (const char* bad : {"Zg=", "Zg=a", "Z===", "Zm9v\n", "Zm 9", "Zg==Zg==", "Zm-_"})
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
}

TEST(Utf8, AcceptsWellFormedTextOnly) {
    for (const char* ok : {"", "abc", "Müller", "€", "\xf0\x9f\x98\x80"})
        EXPECT_TRUE(IsValidUtf8(ok)) << ok;
    // In order: a byte UTF-8 never uses, a sequence cut short, an overlong form of the slash, the
    // surrogate U+D800, U+110000 just past the last code point, and a continuation byte with no
    // lead.
    for (const char* bad : {"\xff", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\x80"})
        EXPECT_FALSE(IsValidUtf8(bad));
}

} // namespace
} // namespace sarnevo

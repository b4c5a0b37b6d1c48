/*
 * Holds three independent helpers: wiping memory, converting to and from Base64, and checking
 * UTF-8. Encode and Decode share one alphabet, from which the decode table is computed at compile
 * time. Decode and IsValidUtf8 judge the whole input, so one bad character rejects all of it.
 */
#include "practice/Base64.h"

#include <openssl/crypto.h>

#include <cstring>

namespace sarnevo {

// A plain memset may be optimised away when the memory is not read again; OPENSSL_cleanse is not.
// Null or a zero length does nothing.
void SecureZero(void* p, size_t n) {
    if (p && n) OPENSSL_cleanse(p, n);
}

namespace Base64 {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for alphabet characters, 64 for '=', 255 for everything else.
struct DecodeTable {
    uint8_t v[256];
    constexpr DecodeTable() : v() {
        for (int i = 0; i < 256; ++i)
            v[i] = 255;
        // Stopping at 64 leaves out the string's closing NUL, which must stay invalid.
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
        v[static_cast<unsigned char>('=')] = 64;
    }
};
constexpr DecodeTable kDecode;
} // namespace

std::string Encode(std::span<const uint8_t> b) {
    // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters, and none
    // give an empty string.
    std::string out((b.size() + 2) / 3 * 4, '\0');
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= b.size(); i += 3) {
        // The bytes 4D 61 6E split into 19, 22, 5 and 46, which is "TWFu".
        const uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8) | b[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    // One byte left over, 4D, gives "TQ=="; two give three characters and one '='.
    if (const size_t rest = b.size() - i; rest > 0) {
        uint32_t v = uint32_t(b[i]) << 16;
        if (rest == 2) v |= uint32_t(b[i + 1]) << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::optional<Bytes> Decode(std::string_view t) {
    if (t.size() % 4 != 0) return std::nullopt;
    if (t.empty()) return Bytes();
    // Padding: at most two '=' and only at the very end.
    size_t pad = 0;
    if (t.back() == '=') ++pad;
    if (t[t.size() - 2] == '=') {
        // A '=' followed by another character, as in "TQ=x", is refused.
        if (pad == 0) return std::nullopt;
        ++pad;
    }
    // "TQ==" gives 4 / 4 * 3 - 2 = 1 byte, exactly what the loops below write.
    Bytes out(t.size() / 4 * 3 - pad);
    uint8_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    const size_t full = pad ? t.size() - 4 : t.size();
    for (size_t i = 0; i < full; i += 4) {
        const uint32_t a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]], c = kDecode.v[p[i + 2]],
                       d = kDecode.v[p[i + 3]];
        // Valid values fit in six bits, so the combined value exceeds 63 exactly when one of them
        // is invalid. '=' counts as 64, so padding before the last group fails here too.
        if ((a | b | c | d) > 63) return std::nullopt;
        const uint32_t n = (a << 18) | (b << 12) | (c << 6) | d;
        *o++ = uint8_t(n >> 16);
        *o++ = uint8_t(n >> 8);
        *o++ = uint8_t(n);
    }
    if (pad) {
        const size_t i = full;
        const uint32_t a = kDecode.v[p[i]], b = kDecode.v[p[i + 1]];
        // With two '=' the third character would read as 64 and fail the check, so it is taken as
        // 0.
        const uint32_t c = pad == 2 ? 0 : kDecode.v[p[i + 2]];
        if (a > 63 || b > 63 || c > 63) return std::nullopt;
        const uint32_t n = (a << 18) | (b << 12) | (c << 6);
        *o++ = uint8_t(n >> 16);
        if (pad == 1) *o++ = uint8_t(n >> 8);
    }
    return out;
}
} // namespace Base64

bool IsValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
        // Answers are mostly ASCII: skip eight such bytes at a time.
        if (i + 8 <= n) {
            uint64_t w;
            // memcpy because p + i need not be aligned for a 64-bit read. The mask tests the top
            // bit of all eight bytes, which is clear in ASCII.
            std::memcpy(&w, p + i, 8);
            if ((w & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            // Reached by a continuation byte without a lead byte, and by F8 and above.
            return false;
        }
        if (i + len > n) return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The smallest code point that needs each length, indexed by len. C0 AF decodes to 2F,
        // below 80, so this overlong form is refused, as are surrogates and values above 10FFFF.
        static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

} // namespace sarnevo

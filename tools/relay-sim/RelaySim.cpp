/*
 * Runs an HTTPS server inside the process that plays both a message relay and the practices behind
 * it, and misbehaves on request. A client first asks for a participant and gets an id and a public
 * key, then posts encrypted commands; SendRequest derives the session key, decrypts, lets Command
 * answer from the loaded practice data, and encrypts the result. Start has to load data, make
 * certificates, set up TLS and bind before its thread begins to listen, and Stop undoes this.
 * Handlers share the observations, sessions, parked answers and cached keys under one mutex, while
 * fault switches are atomics read on each request. Faults that concern TLS or certificates live in
 * the options instead, so they count only when set before the simulator is built.
 */
#include "tools/relay-sim/RelaySim.h"

#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <stb/stb_image_write.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace relaysim {

using Json = nlohmann::json;
using Bytes = std::vector<uint8_t>;

namespace {
constexpr const char* kParticipantNotFound =
    "com.kaltero.vesmira.security.exceptions.ParticipantNotFoundException";
constexpr const char* kPushNotification =
    "com.halvardo.quenor.information.contract.PushNotificationException";
// Travels as the message of a push notification error, not as its type; SendRequest uses the pair
// for a practice that does not answer.
constexpr const char* kPushTimeout = "java.util.concurrent.TimeoutException";
constexpr const char* kInvalidRequest = "com.kaltero.vesmira.messaging.exceptions.InvalidRequestException";

// --- small OpenSSL helpers (the sim's own, independent of the app's code) --------------------------
struct Free {
    // One overload per OpenSSL type lets a single stateless deleter serve every unique_ptr here.
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

// EVP_EncodeBlock also writes a terminating NUL, hence the extra byte that the resize drops again.
// For n = 4 the buffer holds 4 * 2 + 1 = 9 bytes and 8 characters remain.
std::string B64(const uint8_t* p, size_t n) {
    std::string out(4 * ((n + 2) / 3) + 1, '\0');
    const int len = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), p, static_cast<int>(n));
    out.resize(static_cast<size_t>(len));
    return out;
}
std::string B64(const Bytes& b) {
    return B64(b.data(), b.size());
}

// Strict decoding: empty text or a length that is not a multiple of 4 is refused. On false, out
// may already have been overwritten.
bool UnB64(const std::string& s, Bytes& out) {
    if (s.empty() || s.size() % 4) return false;
    out.assign(s.size() / 4 * 3, 0);
    const int len = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(s.data()),
                                    static_cast<int>(s.size()));
    if (len < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes, so its length is a multiple of 3 and the
    // padding has to be taken off here. "QUI=" decodes to 3 bytes, less 1 for the one '=', which
    // leaves the 2 real ones.
    size_t pad = 0;
    if (s.back() == '=') ++pad;
    if (s.size() > 1 && s[s.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(len) - pad);
    return true;
}

// Encodes the public half of a key as SubjectPublicKeyInfo. With a null pointer passed in, OpenSSL
// allocates the buffer itself, so it is copied and then released with OPENSSL_free. Failure gives
// an empty result.
Bytes SpkiDer(EVP_PKEY* k) {
    unsigned char* der = nullptr;
    const int len = i2d_PUBKEY(k, &der);
    if (len <= 0) return {};
    Bytes out(der, der + len);
    OPENSSL_free(der);
    return out;
}

// One routine for both directions and both modes; ECB callers pass a null iv. Without padding, n
// must be a multiple of 16 or the final step fails. The result is usable only when this returns
// true, because out is trimmed to its real length last.
bool Aes(bool enc, const EVP_CIPHER* c, const uint8_t* key, const uint8_t* iv, bool pad, const uint8_t* in,
         size_t n, Bytes& out) {
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx(EVP_CIPHER_CTX_new());
    // Room for the input plus the block that padding can add.
    out.assign(n + 32, 0);
    int a = 0, b = 0;
    if (EVP_CipherInit_ex(ctx.get(), c, nullptr, key, iv, enc ? 1 : 0) != 1) return false;
    EVP_CIPHER_CTX_set_padding(ctx.get(), pad ? 1 : 0);
    if (EVP_CipherUpdate(ctx.get(), out.data(), &a, in, static_cast<int>(n)) != 1) return false;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + a, &b) != 1) return false;
    out.resize(static_cast<size_t>(a + b));
    return true;
}

// 00 00 00 01 | ECB(IV) | CBC(IV, text)
Bytes Seal(const std::string& text, const Bytes& key) {
    uint8_t iv[16];
    RAND_bytes(iv, 16);
    Bytes eiv, body;
    Aes(true, EVP_aes_256_ecb(), key.data(), nullptr, false, iv, 16, eiv);
    Aes(true, EVP_aes_256_cbc(), key.data(), iv, true, reinterpret_cast<const uint8_t*>(text.data()),
        text.size(), body);
    Bytes out = {0, 0, 0, 1};
    out.insert(out.end(), eiv.begin(), eiv.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Reverses Seal: skips the four leading bytes, recovers the IV from bytes 4 to 19 and decrypts the
// rest. A wrong key usually shows up as a padding failure in the last step.
bool Open(const Bytes& b, const Bytes& key, std::string& text) {
    // 36 is the shortest message Seal can make: prefix, IV and one padded block. The remainder
    // test keeps partial blocks away from the cipher.
    if (b.size() < 36 || (b.size() - 4) % 16) return false;
    Bytes iv, plain;
    if (!Aes(false, EVP_aes_256_ecb(), key.data(), nullptr, false, b.data() + 4, 16, iv)) return false;
    if (!Aes(false, EVP_aes_256_cbc(), key.data(), iv.data(), true, b.data() + 20, b.size() - 20, plain))
        return false;
    text.assign(plain.begin(), plain.end());
    return true;
}

// SHA-256 of the x coordinate of the shared point, in the field's length.
bool SessionKey(EVP_PKEY* own, const Bytes& peerSpki, Bytes& key) {
    const unsigned char* p = peerSpki.data();
    Key peer(d2i_PUBKEY(nullptr, &p, static_cast<long>(peerSpki.size())));
    if (!peer) return false;
    std::unique_ptr<EVP_PKEY_CTX, Free> ctx(EVP_PKEY_CTX_new(own, nullptr));
    // The first derive call, with a null buffer, only reports the size of the secret; the second
    // one fills it.
    size_t len = 0;
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
        EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
        EVP_PKEY_derive(ctx.get(), nullptr, &len) != 1)
        return false;
    Bytes z(len);
    if (EVP_PKEY_derive(ctx.get(), z.data(), &len) != 1) return false;
    key.assign(32, 0);
    unsigned int md = 0;
    return EVP_Digest(z.data(), len, key.data(), &md, EVP_sha256(), nullptr) == 1;
}

// Builds an extension from its textual form. The context names issuer and subject because values
// such as "hash" and "keyid" are computed from those certificates, so the subject's public key
// must be set before this is called.
bool AddExt(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    // X509_add_ext stores a copy, so the extension made here still has to be freed; -1 appends it
    // at the end.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
    return true;
}

// Makes a CA or a server certificate. A null issuer means self-signed, in which case signer should
// be the certificate's own key. The san text is used only when ca is false. Returns null when
// signing fails.
Cert MakeCert(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const std::string& cn, bool ca,
              const std::string& san) {
    Cert x(X509_new());
    // X.509 numbers its versions from zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(x.get(), 2);
    uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    // The shift clears the top bit and keeps the random serial within 63 bits.
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(x.get()), serial >> 1);
    // Valid from an hour ago, which tolerates a client clock that runs slightly behind, until
    // three days from now.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 3 * 86400);
    X509_set_pubkey(x.get(), key);
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Sarnevo relay-sim"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.c_str()),
                               -1, -1, 0);
    // A self-signed certificate copies its own subject as issuer name, so the subject entries have
    // to be complete by this point.
    X509* iss = issuer ? issuer : x.get();
    X509_set_issuer_name(x.get(), X509_get_subject_name(iss));
    AddExt(x.get(), iss, NID_subject_key_identifier, "hash");
    if (ca) {
        AddExt(x.get(), iss, NID_basic_constraints, "critical,CA:TRUE");
        AddExt(x.get(), iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExt(x.get(), iss, NID_authority_key_identifier, "keyid");
        AddExt(x.get(), iss, NID_basic_constraints, "critical,CA:FALSE");
        AddExt(x.get(), iss, NID_key_usage, "critical,digitalSignature");
        AddExt(x.get(), iss, NID_ext_key_usage, "serverAuth");
        AddExt(x.get(), iss, NID_subject_alt_name, san);
    }
    // Signing comes last because the signature covers all fields and extensions set above.
    if (X509_sign(x.get(), signer, EVP_sha256()) <= 0) return nullptr;
    return x;
}

std::string Pem(X509* x) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, x);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, so the text is copied before the BIO is freed.
    const long len = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<size_t>(len));
    BIO_free(bio);
    return out;
}

// Gives two characters per random byte: 12 bytes make a 24-character handoff token, 16 bytes a
// 32-character session id.
std::string RandomHex(size_t bytes) {
    Bytes b(bytes);
    RAND_bytes(b.data(), static_cast<int>(bytes));
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += kHex[c >> 4];
        s += kHex[c & 15];
    }
    return s;
}

// Query values of a command text: %XX decoded, nothing else.
std::string PercentDecode(std::string_view v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size() && std::isxdigit(static_cast<unsigned char>(v[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(v[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(v.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which a plain char above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A number of a request or of the data; anything that is not one, or lies outside what an int holds,
// reads as fallback (atoi's overflow is undefined).
int NumberOr(const std::string& text, int fallback) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end == text.data() || n < INT_MIN || n > INT_MAX) return fallback;
    return static_cast<int>(n);
}

// A neutral portrait silhouette, the kind a practice shows for a patient without a photo: head and
// shoulders in one soft tone on a calm background, both from a small palette of muted colours chosen
// by the patient number (any int, the most negative one too: the arithmetic is unsigned), so that
// patients differ and nothing looks like a fault. Edges are smoothed by 4 x 4 samples per pixel.
std::string DemoPortraitPng(int w, int h, int patientNumber) {
    struct Tone {
        uint8_t bg[3], figure[3];
    };
    static constexpr Tone kTones[] = {
        {{184, 196, 206}, {124, 138, 152}}, // blue-grey
        {{190, 202, 184}, {128, 144, 124}}, // sage
        {{214, 204, 186}, {156, 144, 126}}, // sand
        {{178, 200, 200}, {118, 142, 144}}, // soft teal
        {{196, 192, 206}, {136, 130, 150}}, // grey lavender
    };
    // With five tones, number 7 picks index 2 and -1 becomes 4294967295, which picks index 0.
    const Tone& tone = kTones[static_cast<unsigned>(patientNumber) % std::size(kTones)];
    // Share of a pixel covered by the figure: a round head and a bust whose shoulders fall away, in
    // units of the picture's width (the portrait keeps its shape in any frame) from the top centre.
    const float ww = static_cast<float>(w), hw = static_cast<float>(h) / ww;
    // Tells whether a point lies in the figure; x runs from -0.5 to 0.5 and y from 0 to hw. In a
    // square picture the head is centred at y = 0.36 with radius 0.24, so it ends at 0.60, just
    // where the shoulders begin, and the neck overlaps them down to 0.65.
    const auto inside = [hw](float x, float y) {
        const float headY = hw * 0.36f, headR = 0.24f;
        if (x * x + (y - headY) * (y - headY) < headR * headR) return true;
        const float top = hw * 0.60f;                                          // of the shoulders
        if (y > headY && y < top + 0.05f && std::fabs(x) < 0.11f) return true; // the neck
        // Shoulders: as wide as most of the picture, their outer corners well rounded.
        constexpr float kHalf = 0.46f, kRound = 0.20f;
        const float ax = std::fabs(x);
        if (y < top || ax > kHalf) return false;
        // Only the outer top corner needs the circle test: further in than 0.26, or more than 0.20
        // below the shoulder line, the body is solid.
        if (ax < kHalf - kRound || y > top + kRound) return true;
        const float dx = ax - (kHalf - kRound), dy = y - (top + kRound);
        return dx * dx + dy * dy < kRound * kRound;
    };
    // The cast comes first so that the whole product is computed in size_t, not int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in both directions, so
            // covered runs from 0 to 16 and 8 hits mix figure and background half and half.
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    covered += inside((x + (sx + 0.5f) / 4) / ww - 0.5f, (y + (sy + 0.5f) / 4) / ww);
            const float a = covered / 16.0f;
            // A faint light from above on the background.
            const float light = 1.06f - 0.10f * (static_cast<float>(y) / std::max(1, h - 1));
            uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const float bg = std::min(255.0f, tone.bg[c] * light);
                p[c] = static_cast<uint8_t>(std::lround(bg + (tone.figure[c] - bg) * a));
            }
        }
    std::string png;
    // The encoder hands its output to the callback, which appends it to the string; the last
    // argument is the length of a row in bytes.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
        },
        &png, w, h, 3, px.data(), w * 3);
    return png;
}

// A PNG that claims 5000 x 5000 pixels; its pixel data is never reached.
std::string HugePngHeader() {
    std::string png = DemoPortraitPng(4, 4, 1);
    // IHDR width and height live at bytes 16..23; the CRC no longer matches, which a size check
    // before decoding never looks at.
    const uint32_t side = 5000;
    // Pass 0 writes the width, pass 1 the height, both big-endian as PNG requires: 5000 is 0x1388,
    // so each becomes 00 00 13 88.
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i)
            png[16 + k * 4 + i] = static_cast<char>((side >> (24 - 8 * i)) & 0xFF);
    return png;
}

struct Patient {
    // The patient number is kept as text and compared as text; it is turned into a number only to
    // choose the portrait's colours.
    std::string patnr, patname, patvorname, gebdatum, sex;
    // Selects an entry of the shared findings list, taken modulo that list's size, so several
    // patients can share one.
    int findings = 0;
};
struct Practice {
    std::string relayNumber, participantId;
    bool online = true;
    std::vector<std::pair<std::string, std::string>> accounts;
    std::vector<Patient> patients;
    // The practice's long-term key pair for the key agreement, generated anew on each load.
    // publicKeyB64 is its public half, which getParticipant gives to clients.
    Key key;
    std::string publicKeyB64;
};
struct Session {
    // Not owned. A session belongs to one practice, and Command refuses its id when it arrives
    // through another.
    const Practice* practice = nullptr;
    // Set once when the session starts and not renewed by use, so the lifetime counts from
    // creation, not from the last command.
    std::chrono::steady_clock::time_point created;
    bool loggedIn = false;
};
// An answer withheld by MaybeHandoff until AuthForm releases it.
struct Handoff {
    int status = 200;
    std::string body, contentType;
};
} // namespace

// Makes the same picture that getpatfoto returns for an equal size and number, but without that
// command's clamping to 1..512.
std::string PortraitPng(int w, int h, int patientNumber) {
    return DemoPortraitPng(w, h, patientNumber);
}

struct RelaySim::Impl {
    Options options;
    // Held by pointer so that a Practice keeps its address; sessions refer to it. The list is
    // filled before the server thread starts and then only read, which is why handlers walk it
    // without the mutex.
    std::vector<std::unique_ptr<Practice>> practices;
    std::vector<Json> findings;
    Key caKey, serverKey;
    Cert caCert, serverCert;
    std::string caPemText, caFile, workDir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    // Guards the members from observed down to connectionFds, which handlers change from the
    // server's threads while the owner reads or clears them.
    mutable std::mutex mu;
    Observed observed;
    std::map<std::string, Session> sessions;
    std::map<std::string, Handoff> handoffs;
    std::map<std::string, Bytes> keyCache; // client key (Base64 SPKI) + participant -> session key
    // Sockets of the connections that sent a request: a client that keeps its connection open would
    // otherwise hold Stop for the server's whole keep-alive time.
    std::set<int> connectionFds;

    // Points at the owning RelaySim's public switches. They are atomics, so a test can change them
    // while requests are running, without taking the mutex.
    Faults* faults = nullptr;

    bool Load(std::string* error);
    bool MakeCertificates(std::string* error);
    void Observe(const httplib::Request& req);
    bool ApplyFaults(const httplib::Request& req, httplib::Response& res);
    void Participant(const httplib::Request& req, httplib::Response& res);
    void SendRequest(const httplib::Request& req, httplib::Response& res);
    void AuthForm(const httplib::Request& req, httplib::Response& res);
    Json Command(const Practice& p, const std::string& text);
    void MaybeHandoff(const httplib::Request& req, httplib::Response& res);
};

bool RelaySim::Impl::Load(std::string* error) {
    std::ifstream in(options.dataFile);
    if (!in) {
        if (error) *error = "cannot read " + options.dataFile;
        return false;
    }
    // Exceptions are turned off for this call, so broken JSON comes back as a discarded value and
    // is reported below.
    Json doc = Json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.contains("practices")) {
        if (error) *error = options.dataFile + " is not practice data";
        return false;
    }
    // The at and get calls throw on a missing or mistyped field, and the catch turns that into an
    // error text. Only online, sex and findings may be left out; they default to true, "w" and 0.
    try {
        for (auto& f : doc.at("findings"))
            findings.push_back(f);
        for (auto& pj : doc.at("practices")) {
            auto p = std::make_unique<Practice>();
            p->relayNumber = pj.at("relayNumber").get<std::string>();
            p->participantId = pj.at("participantId").get<std::string>();
            p->online = pj.value("online", true);
            for (auto& a : pj.at("accounts"))
                p->accounts.emplace_back(a.at("user").get<std::string>(),
                                         a.at("password").get<std::string>());
            for (auto& q : pj.at("patients"))
                p->patients.push_back({q.at("patnr").get<std::string>(), q.at("patname").get<std::string>(),
                                       q.at("patvorname").get<std::string>(),
                                       q.at("gebdatum").get<std::string>(), q.value("sex", "w"),
                                       q.value("findings", 0)});
            // Clients must bring a key on this same curve, or SessionKey cannot derive a shared
            // secret.
            p->key.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "brainpoolP256r1"));
            if (!p->key) {
                if (error) *error = "brainpoolP256r1 key generation failed";
                return false;
            }
            p->publicKeyB64 = B64(SpkiDer(p->key.get()));
            practices.push_back(std::move(p));
        }
    } catch (const std::exception& e) {
        if (error) *error = options.dataFile + ": " + e.what();
        return false;
    }
    // Findings must not be empty because Command takes an index modulo their count.
    return !practices.empty() && !findings.empty();
}

bool RelaySim::Impl::MakeCertificates(std::string* error) {
    // EVP_PKEY_Q_keygen is variadic, which is why the RSA size below is cast: it is read as a
    // size_t, and a plain int would be the wrong type.
    caKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    // Chosen suites may name RSA key exchange or authentication, which an EC key cannot serve.
    if (options.tls12Ciphers.empty())
        serverKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    else
        serverKey.reset(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
    caCert = MakeCert(caKey.get(), caKey.get(), nullptr, "Sarnevo relay-sim test CA", true, "");
    std::string san = "DNS:localhost,IP:127.0.0.1";
    for (auto& h : options.hostNames)
        san += ",DNS:" + h;
    if (options.certificate == CertificateMode::WrongHostName) san = "DNS:wrong-host.invalid";
    // The server certificate is signed by a throwaway CA, while caPem still hands out the regular
    // one, so a client that trusts only the latter cannot build a chain.
    if (options.certificate == CertificateMode::UnknownAuthority) {
        Key otherKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
        Cert other = MakeCert(otherKey.get(), otherKey.get(), nullptr, "Untrusted CA", true, "");
        serverCert = MakeCert(serverKey.get(), otherKey.get(), other.get(), "localhost", false, san);
    } else {
        serverCert = MakeCert(serverKey.get(), caKey.get(), caCert.get(), "localhost", false, san);
    }
    if (!caCert || !serverCert) {
        if (error) *error = "certificate generation failed";
        return false;
    }
    caPemText = Pem(caCert.get());
    // Process id plus counter keep the directories apart, both for several simulators in one
    // process and for processes running side by side.
    static std::atomic<int> counter{0};
    workDir = (std::filesystem::temp_directory_path() /
               ("relay-sim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                  .string();
    std::error_code ec;
    std::filesystem::create_directories(workDir, ec);
    caFile = workDir + "/ca.pem";
    std::ofstream(caFile) << caPemText;
    return true;
}

// Each handler calls this first, before faults are applied, so delayed, dropped and failed
// requests are recorded as well. The header fields hold the latest request only.
void RelaySim::Impl::Observe(const httplib::Request& req) {
    std::lock_guard lock(mu);
    if (req.ssl) {
        if (const int fd = SSL_get_fd(req.ssl); fd >= 0) connectionFds.insert(fd);
    }
    ++observed.requests;
    observed.host = req.get_header_value("Host");
    observed.cookie = req.get_header_value("Cookie");
    observed.acceptEncoding = req.get_header_value("Accept-Encoding");
    observed.contentType = req.get_header_value("Content-Type");
    observed.accept = req.get_header_value("Accept");
    observed.userAgent = req.get_header_value("User-Agent");
    const char* sni = req.ssl ? SSL_get_servername(req.ssl, TLSEXT_NAMETYPE_host_name) : nullptr;
    // A client that sends no server name yields a null pointer, which is recorded as an empty
    // string.
    observed.sni = sni ? sni : "";
    // A client's port names its TCP connection: a new port, a new connection.
    if (observed.clientPorts.insert(req.remote_port).second) ++observed.connections;
}

// Returns true when the response is already decided, and the caller must then return without
// touching it. The delay comes first and so combines with any of the others; among those, redirect
// wins over drop and drop over http500.
bool RelaySim::Impl::ApplyFaults(const httplib::Request& req, httplib::Response& res) {
    if (const int d = faults->delayMs.load(); d > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
    // The exchange makes the redirect a one-time fault: the request that follows it is served
    // normally. The drop, 500 and delay faults stay on until they are switched off.
    if (const int r = faults->redirect.exchange(0); r > 0) {
        res.status = 307; // keeps the method and the body
        res.set_header("Location",
                       (r == 1 ? "https://" : "http://") + req.get_header_value("Host") + req.path);
        return true;
    }
    if (faults->dropConnection.load() && req.ssl) {
        ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
        return true;
    }
    if (faults->http500.load()) {
        res.status = 500;
        res.set_content("Internal Server Error: relay backend unavailable", "text/plain");
        return true;
    }
    return false;
}

// Must run after the response is complete, because it parks the status, body and content type
// under a token and puts a notice in their place. Other headers already set, such as the route
// cookie, stay on this first response. The switch is consumed, so one request is affected each
// time it is set.
void RelaySim::Impl::MaybeHandoff(const httplib::Request& req, httplib::Response& res) {
    if (!faults->authRequired.exchange(false)) return;
    const std::string token = RandomHex(12);
    {
        std::lock_guard lock(mu);
        handoffs[token] = {res.status, res.body, res.get_header_value("Content-Type")};
    }
    // The insecure scheme shows only together with the auth-required fault, since nothing else
    // builds this address.
    const std::string scheme = faults->insecureHandoff.load() ? "http://" : "https://";
    res.set_header("Kaltero-Auth-Required",
                   scheme + req.get_header_value("Host") + "/auth/form?token=" + token);
    res.status = 200;
    res.set_content("{\"auth\":\"required\"}", "application/json");
}

// Looks a practice up by relay number. An offline practice is found as well; only SendRequest
// tells the difference.
void RelaySim::Impl::Participant(const httplib::Request& req, httplib::Response& res) {
    Observe(req);
    if (ApplyFaults(req, res)) return;
    if (faults->malformedBody.load()) {
        // JSON that breaks off inside a string, so a client's parser has to fail.
        res.set_content("{\"id\": \"5d1e", "application/json");
        return;
    }
    Json body = Json::parse(req.body, nullptr, false);
    std::string number;
    // The body must be an array holding exactly one string, such as ["123"]. Anything else leaves
    // number empty and normally ends in the not-found answer.
    if (body.is_array() && body.size() == 1 && body[0].is_string()) number = body[0].get<std::string>();
    const Practice* found = nullptr;
    for (auto& p : practices)
        if (p->relayNumber == number) found = p.get();
    res.set_header("Set-Cookie", "VESMIRA_ROUTE=" + RandomHex(8) + "; Path=/; Secure; HttpOnly");
    if (!found) {
        // The error travels in the JSON body and the HTTP status is not changed, so clients have
        // to look at the body.
        Json e = {
            {"error", {{"type", kParticipantNotFound}, {"message", "Participant " + number + " not found"}}}};
        res.set_content(e.dump(), "application/json");
    } else {
        Json ok = {{"id", found->participantId}, {"publicKey", found->publicKeyB64}};
        res.set_content(ok.dump(), "application/json");
    }
    MaybeHandoff(req, res);
}

// Checks go from the outside in: envelope, participant, injected relay error, online state, key
// agreement, decryption, and only then the command. Each one-time fault is consumed at its own
// stage, so a request that fails earlier leaves it armed for the next.
void RelaySim::Impl::SendRequest(const httplib::Request& req, httplib::Response& res) {
    Observe(req);
    {
        std::lock_guard lock(mu);
        observed.lastEnvelope = req.body;
    }
    if (ApplyFaults(req, res)) return;
    // Empty parts are left out of the error object altogether. Errors pass through MaybeHandoff
    // too, so a relay error can also be the answer that waits behind the form.
    const auto relayError = [&](const std::string& type, const std::string& message) {
        Json e;
        e["error"] = Json::object();
        if (!type.empty()) e["error"]["type"] = type;
        if (!message.empty()) e["error"]["message"] = message;
        res.set_content(e.dump(), "application/json");
        MaybeHandoff(req, res);
    };
    Json env = Json::parse(req.body, nullptr, false);
    // The six elements are participant id, the fixed word, the client's public key in Base64, the
    // key format, the sealed command in Base64 and the number 15000.
    if (!env.is_array() || env.size() != 6 || !env[0].is_string() || env[1] != "REMOTE_COMMAND" ||
        !env[2].is_string() || env[3] != "X.509" || !env[4].is_string() || env[5] != 15000)
        return relayError(kInvalidRequest, "Malformed request envelope");
    const Practice* practice = nullptr;
    for (auto& p : practices)
        if (p->participantId == env[0].get<std::string>()) practice = p.get();
    if (!practice) return relayError(kParticipantNotFound, "Unknown participant");

    // Takes the pending error and clears it in one step, so exactly one request gets it even when
    // several arrive together.
    switch (faults->relayError.exchange(RelayError::None)) {
    case RelayError::ParticipantNotFound:
        return relayError(kParticipantNotFound, "Participant not found");
    case RelayError::PushTimeout:
        return relayError(kPushNotification, kPushTimeout);
    case RelayError::OtherWithMessage:
        return relayError("com.kaltero.vesmira.messaging.exceptions.RelayException", "Relay wird gewartet");
    case RelayError::OtherWithoutMessage:
        return relayError("com.kaltero.vesmira.messaging.exceptions.RelayException", "");
    case RelayError::None:
        break;
    }
    if (!practice->online) return relayError(kPushNotification, kPushTimeout);

    const std::string clientKey = env[2].get<std::string>();
    Bytes key;
    {
        std::lock_guard lock(mu);
        // The participant is part of the cache key because the same client key gives a different
        // secret with each practice's key.
        if (auto it = keyCache.find(clientKey + practice->participantId); it != keyCache.end())
            key = it->second;
    }
    Bytes spki, sealed;
    if (key.empty()) {
        // The derivation runs outside the lock. Two requests may both do it, but they arrive at
        // the same bytes, so it does not matter which is stored last.
        if (!UnB64(clientKey, spki) || !SessionKey(practice->key.get(), spki, key))
            return relayError(kInvalidRequest, "Key agreement failed");
        std::lock_guard lock(mu);
        keyCache[clientKey + practice->participantId] = key;
    }
    std::string command;
    if (!UnB64(env[4].get<std::string>(), sealed) || !Open(sealed, key, command))
        return relayError(kInvalidRequest, "Command does not decrypt");
    {
        std::lock_guard lock(mu);
        observed.lastCommand = command;
        observed.commands.push_back(command);
    }
    // Sleeps without holding the mutex, so other requests proceed while a photo is slow.
    if (const int d = faults->photoDelayMs.load(); d > 0 && command.starts_with("getpatfoto"))
        std::this_thread::sleep_for(std::chrono::milliseconds(d));
    Json answer;
    // -1 means no error is pending. When one is, Command is not called at all: a login answered
    // this way leaves its session logged out.
    if (const int code = faults->nextCommandError.exchange(-1); code >= 0)
        answer = {{"error", code}};
    else
        answer = Command(*practice, command);
    // Chosen only after the command has run, so its effects, such as a new session, remain
    // although the client cannot read the answer.
    if (faults->malformedBody.load()) {
        res.set_content("\"AAAA" + std::string("not*base64") + "\"", "application/json");
    } else {
        // The body is a JSON string. Base64 contains no character that JSON would need to escape,
        // so adding the quotes by hand is enough.
        res.set_content("\"" + B64(Seal(answer.dump(), key)) + "\"", "application/json");
    }
    MaybeHandoff(req, res);
}

// Runs one command of the form name?key=value&key=value against a practice. Each answer carries an
// error number: 0 success, 1 missing input or unknown command, 2 no such patient, 3 wrong
// vxnumber, 4 refused login, 5 no usable session, 6 expired session.
Json RelaySim::Impl::Command(const Practice& p, const std::string& text) {
    const auto q = text.find('?');
    const std::string name = text.substr(0, q);
    std::map<std::string, std::string> args;
    if (q != std::string::npos) {
        std::stringstream ss(text.substr(q + 1));
        for (std::string kv; std::getline(ss, kv, '&');) {
            const auto eq = kv.find('=');
            // Without a '=', the whole piece is the key and its value is empty. Only values are
            // percent-decoded, and keys are case-sensitive.
            const std::string k = kv.substr(0, eq);
            // The first occurrence counts: a value cannot smuggle in a second one.
            if (!args.count(k)) args[k] = eq == std::string::npos ? "" : PercentDecode(kv.substr(eq + 1));
        }
    }
    // Held to the end of the command, because the checks and the changes to sessions must not
    // interleave with those of other requests.
    std::lock_guard lock(mu);
    // Returns 0 when the session may be used. An unknown id and one from another practice both
    // give 5, and expiry is tested before login, so an old session gives 6 either way. The key
    // name is a parameter because login sends sessionid while the patient commands send sessionId.
    const auto session = [&](const std::string& idKey, bool needLogin) -> int {
        auto it = sessions.find(args[idKey]);
        if (it == sessions.end() || it->second.practice != &p) return 5;
        const auto age = std::chrono::steady_clock::now() - it->second.created;
        if (faults->expireSessions.load() || age > std::chrono::seconds(options.sessionTtlSeconds)) return 6;
        if (needLogin && !it->second.loggedIn) return 5;
        return 0;
    };

    if (name == "startsession") {
        if (args["vxnumber"].empty()) return {{"error", 1}};
        if (args["vxnumber"] != p.relayNumber) return {{"error", 3}};
        const std::string id = RandomHex(16);
        sessions[id] = {&p, std::chrono::steady_clock::now(), false};
        return {{"sessionid", id}, {"error", 0}};
    }
    if (name == "login") {
        if (const int e = session("sessionid", false)) return {{"error", e}};
        if (args["user"].empty()) return {{"error", 1}};
        for (auto& [u, pw] : p.accounts)
            if (u == args["user"] && pw == args["password"]) {
                // The check above has proved that the entry exists, so the index operator cannot
                // create a new one here.
                sessions[args["sessionid"]].loggedIn = true;
                return {{"error", 0}};
            }
        return {{"error", 4}};
    }
    if (name == "searchpat") {
        if (const int e = session("sessionId", true)) return {{"error", e}};
        // Names match by prefix regardless of case. One of the two may be empty, and an empty
        // prefix matches everyone, so only a search with both empty is refused.
        const std::string sur = Lower(args["patname"]), first = Lower(args["patvorname"]);
        if (sur.empty() && first.empty()) return {{"error", 1}};
        std::vector<const Patient*> hits;
        for (auto& pat : p.patients)
            if (Lower(pat.patname).starts_with(sur) && Lower(pat.patvorname).starts_with(first))
                hits.push_back(&pat);
        if (hits.empty()) return {{"error", 2}};
        // A fixed order keeps pages consistent from one request to the next. The patient number
        // breaks ties between equal names and is compared as text, so "10" comes before "9".
        std::sort(hits.begin(), hits.end(), [](auto* a, auto* b) {
            return std::tie(a->patname, a->patvorname, a->patnr) <
                   std::tie(b->patname, b->patvorname, b->patnr);
        });
        const size_t offset = static_cast<size_t>(std::max(0, NumberOr(args["offset"], 0)));
        // A missing or unreadable maxcount becomes 1 and 500 becomes 100. With five hits, offset 2
        // and maxcount 2 return the third and fourth; an offset past the end returns an empty list
        // with error 0.
        const size_t count = static_cast<size_t>(std::clamp(NumberOr(args["maxcount"], 0), 1, 100));
        Json result = Json::array();
        for (size_t i = offset; i < hits.size() && i < offset + count; ++i)
            result.push_back({{"patname", hits[i]->patname},
                              {"patvorname", hits[i]->patvorname},
                              {"gebdatum", hits[i]->gebdatum},
                              {"patnr", hits[i]->patnr}});
        return {{"result", result}, {"error", 0}};
    }
    // Searches only the practice the command was addressed to; null leads to error 2 in both
    // callers.
    const auto patient = [&]() -> const Patient* {
        for (auto& pat : p.patients)
            if (pat.patnr == args["patnr"]) return &pat;
        return nullptr;
    };
    if (name == "getpatfoto") {
        if (const int e = session("sessionId", true)) return {{"error", e}};
        const Patient* pat = patient();
        if (!pat) return {{"error", 2}};
        // Keeps the drawing within 1 to 512 pixels a side, which bounds the work and satisfies
        // DemoPortraitPng's need for positive sizes.
        const int w = std::clamp(NumberOr(args["maxwidth"], 0), 1, 512);
        const int h = std::clamp(NumberOr(args["maxheight"], 0), 1, 512);
        std::string png = DemoPortraitPng(w, h, NumberOr(pat->patnr, 0));
        switch (faults->photo.load()) {
        case PhotoMode::NotAnImage:
            png = "this is not an image";
            break;
        case PhotoMode::TooLarge:
            png = HugePngHeader();
            break;
        case PhotoMode::NotBase64:
            // Returns directly because the common path below would encode the text and so turn it
            // into valid Base64.
            return {{"foto", "%%%"}, {"error", 0}};
        case PhotoMode::Normal:
            break;
        }
        return {{"foto", B64(reinterpret_cast<const uint8_t*>(png.data()), png.size())}, {"error", 0}};
    }
    if (name == "getpatbefunddata") {
        if (const int e = session("sessionId", true)) return {{"error", e}};
        const Patient* pat = patient();
        if (!pat) return {{"error", 2}};
        // The modulo keeps the index in range whatever the data says: with 3 findings, number 7
        // picks entry 1.
        const Json& f = findings[static_cast<size_t>(pat->findings) % findings.size()];
        return {{"sex", pat->sex},
                {"data1", f.value("data1", "")},
                {"data2", f.value("data2", "")},
                {"data3", f.value("data3", "")},
                {"patvorname", pat->patvorname},
                {"patname", pat->patname},
                {"gebdatum", pat->gebdatum},
                {"error", 0}};
    }
    return {{"error", 1}};
}

// Second half of a handoff: the client posts the form to the address from MaybeHandoff and gets
// the withheld answer back. Faults are not applied here.
void RelaySim::Impl::AuthForm(const httplib::Request& req, httplib::Response& res) {
    Observe(req);
    {
        std::lock_guard lock(mu);
        ++observed.formPosts;
        observed.lastForm = req.body;
    }
    Handoff h;
    bool found = false;
    {
        std::lock_guard lock(mu);
        auto it = handoffs.find(req.get_param_value("token"));
        if (it != handoffs.end()) {
            h = it->second;
            // The token is used up as soon as it is found, before the form is judged, so a
            // rejected form cannot be retried with it.
            handoffs.erase(it);
            found = true;
        }
    }
    // The body must begin with these fields in exactly this order; whatever follows app_platform=
    // is accepted.
    const bool formOk =
        req.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded") &&
        req.body.starts_with("app_id=qorvel.online&app_version=1.0&app_platform=");
    if (!found || !formOk) {
        res.status = 403;
        res.set_content("{\"error\":{\"message\":\"Anmeldung am Relay abgelehnt\"}}", "application/json");
        return;
    }
    res.status = h.status;
    res.set_content(h.body, h.contentType.empty() ? "application/json" : h.contentType);
}

// --- RelaySim ------------------------------------------------------------------------------------

RelaySim::RelaySim(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Stores the address of a member of this object, so the object must stay where it is for as
    // long as the server runs.
    impl_->faults = &faults;
}

// Destroying a thread that has not been joined would end the program, so the server has to be
// stopped first.
RelaySim::~RelaySim() {
    Stop();
}

// Returns false at the first step that fails, and nothing is listening then. Options are read
// here, so later changes to TLS, certificate or port settings have no effect on a running server.
bool RelaySim::Start(std::string* error) {
    Impl& m = *impl_;
    if (!m.Load(error) || !m.MakeCertificates(error)) return false;
    m.server = std::make_unique<httplib::SSLServer>(m.serverCert.get(), m.serverKey.get());
    if (!m.server->is_valid()) {
        if (error) *error = "TLS server set-up failed";
        return false;
    }
    if (m.options.legacyTlsOnly) {
        SSL_CTX* ctx = m.server->ssl_context();
        // The TLS library refuses versions before 1.2 at any security level above 0.
        SSL_CTX_set_security_level(ctx, 0);
        // Minimum and maximum are the same version, so a client that insists on TLS 1.2 or later
        // cannot complete the handshake.
        if (SSL_CTX_set_min_proto_version(ctx, TLS1_1_VERSION) != 1 ||
            SSL_CTX_set_max_proto_version(ctx, TLS1_1_VERSION) != 1) {
            if (error) *error = "TLS 1.1 cannot be set";
            return false;
        }
    }
    if (!m.options.tls12Ciphers.empty()) {
        SSL_CTX* ctx = m.server->ssl_context();
        // This cipher list governs TLS 1.2 and below only. Without the cap, a client offering TLS
        // 1.3 would negotiate one of that version's own suites and bypass the chosen ones.
        if (SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION) != 1 ||
            SSL_CTX_set_cipher_list(ctx, m.options.tls12Ciphers.c_str()) != 1) {
            if (error) *error = "TLS suites '" + m.options.tls12Ciphers + "' cannot be set";
            return false;
        }
    }
    // Answers go out in several writes; without this, Nagle and delayed ACKs add 40 ms to each.
    m.server->set_tcp_nodelay(true);
    // A client may keep its connection for many requests, as web servers usually allow.
    m.server->set_keep_alive_max_count(100);
    // The handlers refer to the Impl directly; it outlives them because Stop joins the server
    // thread before the Impl is destroyed.
    m.server->Post("/Security/ParticipantService/getParticipant",
                   [&m](const httplib::Request& q, httplib::Response& r) { m.Participant(q, r); });
    m.server->Post("/Messaging/DirectConnectionService/sendRequest",
                   [&m](const httplib::Request& q, httplib::Response& r) { m.SendRequest(q, r); });
    m.server->Post("/auth/form", [&m](const httplib::Request& q, httplib::Response& r) { m.AuthForm(q, r); });
    // Port 0 lets the system choose a free port, which port() then reports.
    if (m.options.port == 0) {
        m.port = m.server->bind_to_any_port(m.options.bindAddress);
    } else {
        m.port = m.server->bind_to_port(m.options.bindAddress, m.options.port) ? m.options.port : -1;
    }
    if (m.port <= 0) {
        if (error) *error = "cannot bind " + m.options.bindAddress + ":" + std::to_string(m.options.port);
        return false;
    }
    // Binding was done above on the caller's thread, so the port is known and a bind error has
    // been reported before this thread exists.
    m.thread = std::thread([&m] { m.server->listen_after_bind(); });
    return true;
}

// May be called more than once, or after a failed Start: each step first checks that there is
// something to undo.
void RelaySim::Stop() {
    Impl& m = *impl_;
    if (m.server) m.server->stop();
    {
        // Ends the kept-open connections now. A number that was closed and given to another socket in
        // the meantime is left alone: only a socket whose own end is this server's port is ours.
        std::lock_guard lock(m.mu);
        for (const int fd : m.connectionFds) {
            sockaddr_storage local{};
            socklen_t length = sizeof local;
            // A descriptor that is closed by now, or is not a socket, fails here and is skipped.
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) continue;
            int localPort = -1;
            if (local.ss_family == AF_INET)
                localPort = ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
            else if (local.ss_family == AF_INET6)
                localPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
            // Shut down, not closed: the server still owns the descriptor and closes it itself
            // once its blocked read returns.
            if (localPort == m.port) ::shutdown(fd, SHUT_RDWR);
        }
        m.connectionFds.clear();
    }
    // The mutex has been released by now. A handler still at work may need it, and joining while
    // holding it could wait forever.
    if (m.thread.joinable()) m.thread.join();
    m.server.reset();
    if (!m.workDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m.workDir, ec);
        m.workDir.clear();
    }
}

// 0 before Start has got as far as binding, and not positive after a failed bind.
int RelaySim::port() const {
    return impl_->port;
}
const std::string& RelaySim::caPem() const {
    return impl_->caPemText;
}
// The file exists between Start and Stop. Stop deletes it together with its directory, although
// the path stays readable here.
const std::string& RelaySim::caPath() const {
    return impl_->caFile;
}

// Gives the first account of the first practice that is online and has one, or an empty result if
// there is none or Start has not loaded the data.
DemoAccount RelaySim::demo() const {
    for (auto& p : impl_->practices)
        if (p->online && !p->accounts.empty())
            return {p->relayNumber, p->accounts[0].first, p->accounts[0].second};
    return {};
}

// Returns the same Base64 text that getParticipant sends, so it can be compared directly; an
// unknown number gives an empty string.
std::string RelaySim::PublicKeyOf(const std::string& relayNumber) const {
    for (auto& p : impl_->practices)
        if (p->relayNumber == relayNumber) return p->publicKeyB64;
    return {};
}

// Returns a copy made under the lock, so the caller sees one consistent state while requests go
// on.
Observed RelaySim::observed() const {
    std::lock_guard lock(impl_->mu);
    return impl_->observed;
}

void RelaySim::ClearObserved() {
    std::lock_guard lock(impl_->mu);
    // This forgets the known client ports too, so a connection that is still open counts as new
    // with its next request. Sessions, cached keys and parked answers are kept.
    impl_->observed = {};
}

namespace {
// "35s", "1500ms", "1500": milliseconds, or nothing for anything else.
std::optional<int> DurationMs(std::string_view v) {
    long scale = 1;
    // "ms" has to be tested first because such a text also ends with "s".
    if (v.ends_with("ms")) {
        v.remove_suffix(2);
    } else if (v.ends_with("s")) {
        v.remove_suffix(1);
        scale = 1000;
    }
    long n = 0;
    // The whole rest must be digits, so "1.5s" and a bare "s" are refused. The limit is one hour,
    // checked before the multiplication so that it cannot overflow: 3600s passes, 3601s does not,
    // and "35s" gives 35 * 1000 = 35000.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size() || n < 0 || n > 3600L * 1000 / scale)
        return std::nullopt;
    return static_cast<int>(n * scale);
}
} // namespace

// The list is for display only. SetFault does not consult it, so a fault that is added or renamed
// has to be changed in both places.
const std::vector<std::string>& FaultNames() {
    static const std::vector<std::string> names = {
        "delay=DURATION",
        "photo-delay=DURATION",
        "drop",
        "http500",
        "malformed",
        "auth-required",
        "insecure-handoff",
        "command-error=N",
        "relay-error=participant-not-found|push-timeout|other|other-silent",
        "photo=not-an-image|too-large|not-base64",
        "expire-sessions",
        "redirect=same|http",
        "certificate=unknown-authority|wrong-host",
        "tls=static-rsa|static-rsa-gcm|tls11"};
    return names;
}

// Parses one "name" or "name=value" and sets the matching switch; on an error it changes nothing
// and returns false. Most faults go to the atomics and work at once on a running simulator, but
// tls and certificate change the options and must be applied before these are passed to a
// RelaySim.
bool SetFault(std::string_view spec, Options& options, Faults& faults, std::string* error) {
    const size_t eq = spec.find('=');
    const std::string_view name = spec.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : spec.substr(eq + 1);
    // Separates "drop" from "drop=": the second has a value, though an empty one, and a plain
    // switch refuses it.
    const bool hasValue = eq != std::string_view::npos;
    auto bad = [&](const std::string& why) {
        if (error) *error = "fault '" + std::string(spec) + "': " + why;
        return false;
    };
    auto flag = [&](std::atomic<bool>& f) {
        if (hasValue) return bad("takes no value");
        f = true;
        return true;
    };
    if (name == "delay" || name == "photo-delay") {
        // A duration of 0 is accepted and switches the delay off, since the handlers sleep only
        // for values above 0.
        const auto ms = DurationMs(value);
        if (!ms) return bad("needs a duration such as 35s or 1500ms");
        (name == "delay" ? faults.delayMs : faults.photoDelayMs) = *ms;
        return true;
    }
    if (name == "drop") return flag(faults.dropConnection);
    if (name == "http500") return flag(faults.http500);
    if (name == "malformed") return flag(faults.malformedBody);
    if (name == "auth-required") return flag(faults.authRequired);
    if (name == "insecure-handoff") return flag(faults.insecureHandoff);
    if (name == "expire-sessions") return flag(faults.expireSessions);
    if (name == "command-error") {
        int n = -1;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // Negative numbers are refused because -1 is the mark for no pending error. 0 is allowed
        // and makes the next command answer with error 0 and no other field.
        if (value.empty() || ec != std::errc() || end != value.data() + value.size() || n < 0)
            return bad("needs an error number");
        faults.nextCommandError = n;
        return true;
    }
    if (name == "relay-error") {
        static const std::pair<std::string_view, RelayError> kinds[] = {
            {"participant-not-found", RelayError::ParticipantNotFound},
            {"push-timeout", RelayError::PushTimeout},
            {"other", RelayError::OtherWithMessage},
            {"other-silent", RelayError::OtherWithoutMessage}};
        // There is no entry for RelayError::None, so this can arm an error but not disarm it; the
        // next valid request does that.
        for (const auto& [k, e] : kinds)
            if (value == k) {
                faults.relayError = e;
                return true;
            }
        return bad("unknown relay error");
    }
    if (name == "photo") {
        static const std::pair<std::string_view, PhotoMode> kinds[] = {
            {"not-an-image", PhotoMode::NotAnImage},
            {"too-large", PhotoMode::TooLarge},
            {"not-base64", PhotoMode::NotBase64}};
        for (const auto& [k, m] : kinds)
            if (value == k) {
                faults.photo = m;
                return true;
            }
        return bad("unknown photo fault");
    }
    if (name == "redirect") {
        if (value != "same" && value != "http") return bad("needs same or http");
        // ApplyFaults reads 1 as https and any larger number as http, with 0 meaning no redirect.
        faults.redirect = value == "same" ? 1 : 2;
        return true;
    }
    // A non-empty cipher list also makes MakeCertificates use an RSA server key, which the static
    // RSA suites need.
    if (name == "tls") {
        // Key exchange by static RSA (no forward secrecy), with CBC and SHA-1 or with GCM; or TLS 1.1.
        if (value == "static-rsa")
            options.tls12Ciphers = "AES128-SHA:AES256-SHA";
        else if (value == "static-rsa-gcm")
            options.tls12Ciphers = "AES128-GCM-SHA256:AES256-GCM-SHA384";
        else if (value == "tls11")
            options.legacyTlsOnly = true;
        else
            return bad("needs static-rsa, static-rsa-gcm or tls11");
        return true;
    }
    if (name == "certificate") {
        if (value == "unknown-authority")
            options.certificate = CertificateMode::UnknownAuthority;
        else if (value == "wrong-host")
            options.certificate = CertificateMode::WrongHostName;
        else
            return bad("needs unknown-authority or wrong-host");
        return true;
    }
    return bad("unknown fault");
}

} // namespace relaysim

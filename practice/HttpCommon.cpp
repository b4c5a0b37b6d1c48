// The parts of the relay link's exchanges that do not depend on how a platform moves the bytes:
// responses, trust anchors read from files, the errors' text and the percent encodings. Both
// transports (libcurl natively, the page's own) use these.
#include "practice/HttpTransfer.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

namespace sarnevo {

namespace {
// The size test comes first because std::equal takes its length from a alone and would read past a
// shorter b. The casts matter too: std::tolower is undefined for a negative char.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// With form set, a space becomes '+', '*' stays and '~' is escaped; otherwise '~' stays and the
// other two are escaped. So "a b~*" gives "a+b%7E*" as a form value and "a%20b~%2A" as a query
// value.
void PercentEncodeInto(std::string& out, std::string_view v, bool form) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : v) {
        const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (alnum || c == '-' || c == '_' || c == '.' || (form ? c == '*' : c == '~')) {
            out += static_cast<char>(c);
        } else if (form && c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first, then the low four: '/' is 0x2F and becomes "%2F".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string PercentEncode(std::string_view v, bool form) {
    std::string out;
    out.reserve(v.size());
    PercentEncodeInto(out, v, form);
    return out;
}

struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
} // namespace

bool HttpResponse::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return EqualsIgnoreCase(h.first, name); });
}

// The first match wins when a header is repeated. A missing header and an empty one both give an
// empty string; HasHeader tells them apart.
std::string HttpResponse::GetHeader(std::string_view name) const {
    for (auto& h : headers)
        if (EqualsIgnoreCase(h.first, name)) return h.second;
    return {};
}

void X509Deleter::operator()(X509* c) const {
    X509_free(c);
}
void X509StoreDeleter::operator()(X509_STORE* s) const {
    X509_STORE_free(s);
}

// Success means that certs_ grew, so certificates read before an unreadable PEM block stay and
// count.
bool TrustAnchors::Add(std::string_view bytes, std::string* error) {
    const size_t before = certs_.size();
    if (bytes.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
        // The BIO reads the caller's bytes in place, so they must outlive it.
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
        while (bio) {
            X509Ptr c(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            // Null marks the end of the data as well as a block that cannot be parsed.
            if (!c) break;
            certs_.push_back(std::move(c));
        }
    } else {
        // d2i_X509 advances the pointer it is given, hence a separate variable.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        if (X509Ptr c(d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))); c)
            certs_.push_back(std::move(c));
    }
    if (certs_.size() == before) {
        if (error) *error = "not an X.509 certificate";
        return false;
    }
    return true;
}

std::string TransferError::ToString() const {
    // Falls back to the general message when libcurl left no detail for this exchange.
    const std::string& why = detail.empty() ? message : detail;
    if (code == 0) return cause.empty() ? why : cause + " (" + why + ")"; // refused by us, not by libcurl
    return (cause.empty() ? message : cause) + " (curl " + std::to_string(code) + ": " + why + ")";
}

std::string FormEncode(std::string_view v) {
    return PercentEncode(v, true);
}
std::string QueryEncode(std::string_view v) {
    return PercentEncode(v, false);
}
void AppendQueryEncoded(std::string& out, std::string_view v) {
    PercentEncodeInto(out, v, false);
}

bool IsHttpsUrl(std::string_view url) {
    return url.size() > 8 && EqualsIgnoreCase(url.substr(0, 8), "https://");
}

std::string TrimHeaderText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // WriteHeader passes lines with their CR LF, so " gzip\r\n" becomes "gzip"; text of blanks
    // alone ends up empty.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace sarnevo

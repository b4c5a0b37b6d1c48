// The relay link's exchanges in a page. A page has no sockets of its own, and the relay answers a
// browser only through a same-origin gateway; until the page goes through one, every exchange ends at
// once without a response, with a cause that says so, and the link shows its "no response" message.
#include "practice/HttpTransfer.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>

namespace sarnevo {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};
uint64_t& completions() {
    static uint64_t n = 0;
    return n;
}
} // namespace

struct HttpTransfer::Exchange {
    std::optional<HttpResponse> response;
    TransferError error;
    bool cancelled = false;
};

bool HttpResponse::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return EqualsIgnoreCase(h.first, name); });
}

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

bool TrustAnchors::BuildStore(std::string* error) {
    // The browser's own certificate store decides; the anchors are kept for what reads them.
    X509StorePtr s(X509_STORE_new());
    if (!s) {
        if (error) *error = "no certificate store";
        return false;
    }
    for (const X509Ptr& c : certs_)
        X509_STORE_add_cert(s.get(), c.get());
    store_ = std::move(s);
    return true;
}

bool TrustAnchors::Add(std::string_view bytes, std::string* error) {
    const size_t before = certs_.size();
    if (bytes.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
        std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
        while (bio) {
            X509Ptr c(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
            if (!c) break;
            certs_.push_back(std::move(c));
        }
    } else {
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
    const std::string& why = detail.empty() ? message : detail;
    return cause.empty() ? why : cause + " (" + why + ")";
}

void HttpTransfer::GlobalInit() {}

std::shared_ptr<HttpTransfer> HttpTransfer::Start(HttpRequest, std::atomic<SSLCheckState>* verdict) {
    auto x = std::make_shared<Exchange>();
    x->error.cause = "could not connect";
    x->error.message = "the page reaches no relay directly";
    if (verdict) verdict->store(SSLCheckState::NOT_OK);
    ++completions();
    return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(x)));
}

HttpTransfer::~HttpTransfer() = default;
bool HttpTransfer::isDone() const {
    return true;
}
const std::optional<HttpResponse>& HttpTransfer::response() const {
    return x_->response;
}
const TransferError& HttpTransfer::error() const {
    return x_->error;
}
void HttpTransfer::Cancel() {
    x_->cancelled = true;
}
bool HttpTransfer::cancelled() const {
    return x_->cancelled;
}
int HttpTransfer::InFlight() {
    return 0;
}
uint64_t HttpTransfer::CompletionCount() {
    return completions();
}
bool HttpTransfer::WaitForCompletionAfter(uint64_t seen, std::chrono::milliseconds) {
    return completions() > seen;
}
void HttpTransfer::Shutdown() {}

std::string FormEncode(std::string_view v) {
    std::string out;
    PercentEncodeInto(out, v, true);
    return out;
}
std::string QueryEncode(std::string_view v) {
    std::string out;
    PercentEncodeInto(out, v, false);
    return out;
}
void AppendQueryEncoded(std::string& out, std::string_view v) {
    PercentEncodeInto(out, v, false);
}
bool IsHttpsUrl(std::string_view url) {
    return url.size() > 8 && EqualsIgnoreCase(url.substr(0, 8), "https://");
}

} // namespace sarnevo

#include "practice/HttpTransfer.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace sarnevo {

namespace {
constexpr size_t kMaxBody = 32u << 20; // an answer larger than this is no answer of ours

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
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

std::string PercentEncode(std::string_view v, bool form) {
    std::string out;
    out.reserve(v.size());
    PercentEncodeInto(out, v, form);
    return out;
}
} // namespace

// --- process-wide state: the cookie jar and DNS cache shared by all exchanges ----------------------
// Deliberately never freed: detached workers may still be finishing while the process exits.
struct HttpTransfer::Shared {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    std::mutex doneMutex;
    std::condition_variable doneCv;
    uint64_t completions = 0;
    std::atomic<int> inFlight{0};

    static Shared& Get() {
        static Shared* s = new Shared();
        return *s;
    }
};

namespace {
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpTransfer::Shared*>(user)->locks[data].lock();
}
void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpTransfer::Shared*>(user)->locks[data].unlock();
}

// The worker's context for libcurl's callbacks (one exchange per worker thread).
struct WorkerContext {
    std::atomic<SSLCheckState>* verdict = nullptr;
    const TrustAnchors* anchors = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    HttpResponse* response = nullptr;
    bool tooLarge = false;
    bool chainFailed = false; // of this exchange's handshake
};
thread_local WorkerContext* tCurrent = nullptr;

// Runs during the handshake on the worker: records the verdict of the chain and name check.
int VerifyCallback(int preverifyOk, X509_STORE_CTX* store) {
    if (tCurrent && tCurrent->verdict) {
        if (!preverifyOk) {
            tCurrent->chainFailed = true;
            tCurrent->verdict->store(SSLCheckState::NOT_OK, std::memory_order_release);
        } else if (X509_STORE_CTX_get_error_depth(store) == 0 && !tCurrent->chainFailed) {
            tCurrent->verdict->store(SSLCheckState::OK, std::memory_order_release);
        }
    }
    return preverifyOk;
}

CURLcode SslCtxCallback(CURL*, void* sslctx, void*) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    // The shared store holds the platform's roots and our anchors; without one, libcurl has loaded
    // the platform's roots and the anchors come on top of them.
    if (tCurrent && tCurrent->anchors && tCurrent->anchors->store()) {
        SSL_CTX_set1_cert_store(ctx, tCurrent->anchors->store());
    } else if (tCurrent && tCurrent->anchors) {
        X509_STORE* store = SSL_CTX_get_cert_store(ctx);
        for (X509* c : tCurrent->anchors->certs())
            X509_STORE_add_cert(store, c);
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, VerifyCallback);
    return CURLE_OK;
}

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* w = static_cast<WorkerContext*>(user);
    const size_t len = size * n;
    if (w->response->body.size() + len > kMaxBody) {
        w->tooLarge = true;
        return 0;
    }
    w->response->body.append(data, len);
    return len;
}

size_t WriteHeader(char* data, size_t size, size_t n, void* user) {
    auto* w = static_cast<WorkerContext*>(user);
    const std::string_view line(data, size * n);
    if (line.starts_with("HTTP/")) {
        w->response->headers.clear(); // a new response (redirect, 100 Continue): keep only the last one's
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        w->response->headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    }
    return size * n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* w = static_cast<WorkerContext*>(user);
    return w->cancel->load() ? 1 : 0;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};
} // namespace

// --- HttpResponse, TrustAnchors -------------------------------------------------------------------

bool HttpResponse::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](auto& h) { return EqualsIgnoreCase(h.first, name); });
}

std::string HttpResponse::GetHeader(std::string_view name) const {
    for (auto& h : headers)
        if (EqualsIgnoreCase(h.first, name)) return h.second;
    return {};
}

TrustAnchors::~TrustAnchors() {
    for (X509* c : certs_)
        X509_free(c);
    X509_STORE_free(store_);
}

bool TrustAnchors::BuildStore(std::string* error) {
    X509_STORE* s = X509_STORE_new();
    if (!s || X509_STORE_set_default_paths(s) != 1) {
        X509_STORE_free(s);
        if (error) *error = "the platform's certificate store cannot be read";
        return false;
    }
    for (X509* c : certs_)
        X509_STORE_add_cert(s, c);
    // An intermediate among the anchors ends a chain as libcurl's own store would let it.
    X509_STORE_set_flags(s, X509_V_FLAG_PARTIAL_CHAIN);
    X509_STORE_free(store_);
    store_ = s;
    return true;
}

bool TrustAnchors::Add(std::string_view bytes, std::string* error) {
    size_t before = certs_.size();
    if (bytes.find("-----BEGIN CERTIFICATE-----") != std::string_view::npos) {
        BIO* bio = BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size()));
        while (X509* c = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
            certs_.push_back(c);
        BIO_free(bio);
    } else {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        if (X509* c = d2i_X509(nullptr, &p, static_cast<long>(bytes.size()))) certs_.push_back(c);
    }
    if (certs_.size() == before) {
        if (error) *error = "not an X.509 certificate";
        return false;
    }
    return true;
}

// --- HttpTransfer ---------------------------------------------------------------------------------

void HttpTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Shared& s = Shared::Get();
        s.share = curl_share_init();
        curl_share_setopt(s.share, CURLSHOPT_LOCKFUNC, LockShare);
        curl_share_setopt(s.share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
        curl_share_setopt(s.share, CURLSHOPT_USERDATA, &s);
        curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        // TLS sessions are not shared: resuming them across worker threads races inside the TLS
        // library (seen under ThreadSanitizer), and a full handshake on each exchange is fast enough.
    });
}

std::shared_ptr<HttpTransfer> HttpTransfer::Start(HttpRequest req, std::atomic<SSLCheckState>* verdict) {
    GlobalInit();
    std::shared_ptr<HttpTransfer> t(new HttpTransfer());
    Shared::Get().inFlight.fetch_add(1);
    // Detached: the worker owns a reference and finishes even if the caller lets go early.
    std::thread(Run, t, std::move(req), verdict).detach();
    return t;
}

HttpTransfer::~HttpTransfer() = default;

void HttpTransfer::Run(std::shared_ptr<HttpTransfer> self, HttpRequest req,
                       std::atomic<SSLCheckState>* verdict) {
    Shared& shared = Shared::Get();
    HttpResponse response;
    WorkerContext ctx{verdict, req.trustAnchors.get(), &self->cancel_, &response};
    tCurrent = &ctx;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, CurlDeleter> headers, connectTo;
    for (auto& h : req.headers)
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    // libcurl would otherwise wait for a 100 Continue before larger bodies.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    for (auto& c : req.connectTo)
        connectTo.reset(curl_slist_append(connectTo.release(), c.c_str()));

    CURLcode rc = CURLE_FAILED_INIT;
    if (curl) {
        CURL* h = curl.get();
        curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
        if (connectTo) curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectTo.get());
        curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(h, CURLOPT_USERAGENT, req.userAgent.c_str());
        curl_easy_setopt(h, CURLOPT_SHARE, shared.share);
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""); // cookie engine on, jar in the share
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, SslCtxCallback);
        if (req.trustAnchors && req.trustAnchors->store()) {
            // The callback brings the whole store; libcurl need not read the bundle again.
            curl_easy_setopt(h, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
        }
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs);
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, req.totalTimeoutMs);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &ctx);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &ctx);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ctx);
        rc = curl_easy_perform(h);
        if (rc == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
    }
    // libcurl checks the host name after the handshake; its refusal is a rejected certificate too.
    if (rc == CURLE_PEER_FAILED_VERIFICATION && verdict)
        verdict->store(SSLCheckState::NOT_OK, std::memory_order_release);
    tCurrent = nullptr;

    if (rc == CURLE_OK) {
        self->response_ = std::move(response);
    } else {
        self->error_ = ctx.tooLarge ? "answer too large" : curl_easy_strerror(rc);
        if (rc == CURLE_OPERATION_TIMEDOUT) self->error_ = "Web request timed out";
    }
    {
        std::lock_guard lock(shared.doneMutex);
        ++shared.completions;
        shared.inFlight.fetch_sub(1);
        self->done_.store(true, std::memory_order_release);
    }
    shared.doneCv.notify_all();
}

int HttpTransfer::InFlight() {
    return Shared::Get().inFlight.load();
}

uint64_t HttpTransfer::CompletionCount() {
    Shared& s = Shared::Get();
    std::lock_guard lock(s.doneMutex);
    return s.completions;
}

bool HttpTransfer::WaitForCompletionAfter(uint64_t seen, std::chrono::milliseconds bound) {
    Shared& s = Shared::Get();
    std::unique_lock lock(s.doneMutex);
    return s.doneCv.wait_for(lock, bound, [&] { return s.completions > seen; });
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

} // namespace sarnevo

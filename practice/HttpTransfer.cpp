#include "practice/HttpTransfer.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <list>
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

// --- process-wide state: the cookie jar and DNS cache shared by all exchanges, and the workers -----
// The share is never freed: it lives as long as the process.
struct HttpTransfer::Shared {
    CURLSH* share = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    std::mutex doneMutex;
    std::condition_variable doneCv;
    uint64_t completions = 0;
    std::atomic<int> inFlight{0};

    struct Worker {
        std::thread thread;
        std::shared_ptr<Exchange> exchange;
    };
    std::mutex workersMutex;
    std::list<Worker> workers;

    static Shared& Get() {
        static Shared* s = new Shared();
        return *s;
    }
};

// One exchange's state, shared by its handle and its worker.
struct HttpTransfer::Exchange {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false}; // the worker has let go of every libcurl handle and is ending
    std::optional<HttpResponse> response;
    TransferError error;
    std::mutex multiMutex; // guards multi against Cancel's wake-up while the worker makes or ends it
    CURLM* multi = nullptr;

    void Cancel() {
        cancel.store(true);
        std::lock_guard lock(multiMutex);
        if (multi) curl_multi_wakeup(multi);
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
        for (const X509Ptr& c : tCurrent->anchors->certs())
            X509_STORE_add_cert(store, c.get());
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

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
};
struct BioDeleter {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Sets options until one is refused; the first refusal is kept with the option's name.
class CurlOptions {
public:
    explicit CurlOptions(CURL* h) : h_(h) {}
    template <class T> void Set(CURLoption option, T value, const char* name) {
        if (rc_ != CURLE_OK) return;
        rc_ = curl_easy_setopt(h_, option, value);
        if (rc_ != CURLE_OK) refused_ = name;
    }
    CURLcode result() const { return rc_; }
    const char* refused() const { return refused_; }

private:
    CURL* h_;
    CURLcode rc_ = CURLE_OK;
    const char* refused_ = "";
};

// What a support log says about a libcurl code, in a few words.
constexpr const char* kCipherList = "ECDHE+AESGCM:ECDHE+CHACHA20:ECDHE+AES:!aNULL:!AESCCM";

const char* CauseOf(CURLcode rc) {
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "host name not found";
    case CURLE_COULDNT_CONNECT:
        return "could not connect";
    case CURLE_OPERATION_TIMEDOUT:
        return "timed out";
    case CURLE_SSL_CONNECT_ERROR:
        return "TLS handshake failed";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return "certificate rejected";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return "connection lost";
    case CURLE_TOO_MANY_REDIRECTS:
        return "too many redirects";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "address refused";
    case CURLE_ABORTED_BY_CALLBACK:
        return "cancelled";
    default:
        return "transfer failed";
    }
}

// The exchange on this thread: libcurl's multi interface, so that a cancel wakes it at once.
CURLcode Perform(CURL* h, HttpTransfer::Exchange& x) {
    CURLM* multi = curl_multi_init();
    if (!multi) return CURLE_OUT_OF_MEMORY;
    {
        std::lock_guard lock(x.multiMutex);
        x.multi = multi;
    }
    CURLcode rc = CURLE_OK;
    if (curl_multi_add_handle(multi, h) != CURLM_OK) rc = CURLE_FAILED_INIT;
    for (int running = 1; rc == CURLE_OK && running;) {
        if (x.cancel.load()) {
            rc = CURLE_ABORTED_BY_CALLBACK;
        } else if (curl_multi_perform(multi, &running) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
        } else if (running && curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            rc = CURLE_FAILED_INIT;
        }
    }
    if (rc == CURLE_OK) {
        int left = 0;
        rc = CURLE_GOT_NOTHING;
        while (CURLMsg* m = curl_multi_info_read(multi, &left))
            if (m->msg == CURLMSG_DONE && m->easy_handle == h) rc = m->data.result;
    }
    curl_multi_remove_handle(multi, h);
    {
        std::lock_guard lock(x.multiMutex);
        x.multi = nullptr;
    }
    curl_multi_cleanup(multi);
    return rc;
}

// Joins the workers before the process's own clean-up runs (the TLS library's included).
struct JoinWorkersAtExit {
    ~JoinWorkersAtExit() { HttpTransfer::Shutdown(); }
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

void X509Deleter::operator()(X509* c) const {
    X509_free(c);
}
void X509StoreDeleter::operator()(X509_STORE* s) const {
    X509_STORE_free(s);
}

bool TrustAnchors::BuildStore(std::string* error) {
    X509StorePtr s(X509_STORE_new());
    if (!s || X509_STORE_set_default_paths(s.get()) != 1) {
        if (error) *error = "the platform's certificate store cannot be read";
        return false;
    }
    for (const X509Ptr& c : certs_)
        X509_STORE_add_cert(s.get(), c.get());
    // An intermediate among the anchors ends a chain as libcurl's own store would let it.
    X509_STORE_set_flags(s.get(), X509_V_FLAG_PARTIAL_CHAIN);
    store_ = std::move(s);
    return true;
}

bool TrustAnchors::Add(std::string_view bytes, std::string* error) {
    size_t before = certs_.size();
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

// --- TransferError --------------------------------------------------------------------------------

std::string TransferError::ToString() const {
    const std::string& why = detail.empty() ? message : detail;
    if (code == 0) return cause.empty() ? why : cause + " (" + why + ")"; // refused by us, not by libcurl
    return (cause.empty() ? message : cause) + " (curl " + std::to_string(code) + ": " + why + ")";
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
        // Made after libcurl's set-up, so that its end runs before the TLS library's own clean-up.
        static JoinWorkersAtExit joinAtExit;
    });
}

std::shared_ptr<HttpTransfer> HttpTransfer::Start(HttpRequest req, std::atomic<SSLCheckState>* verdict) {
    GlobalInit();
    Shared& shared = Shared::Get();
    auto x = std::make_shared<Exchange>();
    std::lock_guard lock(shared.workersMutex);
    // Workers that have ended are joined here, so that the list stays as short as what is in flight.
    for (auto it = shared.workers.begin(); it != shared.workers.end();) {
        if (it->exchange->finished.load()) {
            it->thread.join();
            it = shared.workers.erase(it);
        } else {
            ++it;
        }
    }
    shared.inFlight.fetch_add(1);
    shared.workers.push_back({std::thread(Run, x, std::move(req), verdict), x});
    return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(x)));
}

void HttpTransfer::Shutdown() {
    Shared& shared = Shared::Get();
    std::list<Shared::Worker> workers;
    {
        std::lock_guard lock(shared.workersMutex);
        workers.swap(shared.workers);
    }
    for (Shared::Worker& w : workers)
        w.exchange->Cancel();
    for (Shared::Worker& w : workers)
        w.thread.join();
}

HttpTransfer::~HttpTransfer() {
    if (!isDone()) x_->Cancel();
}

bool HttpTransfer::isDone() const {
    return x_->done.load(std::memory_order_acquire);
}
const std::optional<HttpResponse>& HttpTransfer::response() const {
    return x_->response;
}
const TransferError& HttpTransfer::error() const {
    return x_->error;
}
void HttpTransfer::Cancel() {
    x_->Cancel();
}
bool HttpTransfer::cancelled() const {
    return x_->cancel.load();
}

void HttpTransfer::Run(std::shared_ptr<Exchange> x, HttpRequest req, std::atomic<SSLCheckState>* verdict) {
    Shared& shared = Shared::Get();
    HttpResponse response;
    WorkerContext ctx{verdict, req.trustAnchors.get(), &response};
    tCurrent = &ctx;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    std::unique_ptr<curl_slist, CurlDeleter> headers, connectTo;
    for (auto& h : req.headers)
        headers.reset(curl_slist_append(headers.release(), h.c_str()));
    // libcurl would otherwise wait for a 100 Continue before larger bodies.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));
    for (auto& c : req.connectTo)
        connectTo.reset(curl_slist_append(connectTo.release(), c.c_str()));

    char detail[CURL_ERROR_SIZE] = {};
    long osErrno = 0;
    CURLcode rc = CURLE_FAILED_INIT;
    const char* refused = "";
    if (curl) {
        CURL* h = curl.get();
        CurlOptions o(h);
        o.Set(CURLOPT_ERRORBUFFER, detail, "ERRORBUFFER");
        o.Set(CURLOPT_URL, req.url.c_str(), "URL");
        o.Set(CURLOPT_PROTOCOLS_STR, "https", "PROTOCOLS_STR");
        o.Set(CURLOPT_REDIR_PROTOCOLS_STR, "https", "REDIR_PROTOCOLS_STR");
        o.Set(CURLOPT_FOLLOWLOCATION, 1L, "FOLLOWLOCATION");
        o.Set(CURLOPT_MAXREDIRS, 5L, "MAXREDIRS");
        o.Set(CURLOPT_POST, 1L, "POST");
        o.Set(CURLOPT_POSTFIELDS, req.body.data(), "POSTFIELDS");
        o.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()), "POSTFIELDSIZE_LARGE");
        o.Set(CURLOPT_HTTPHEADER, headers.get(), "HTTPHEADER");
        if (connectTo) o.Set(CURLOPT_CONNECT_TO, connectTo.get(), "CONNECT_TO");
        o.Set(CURLOPT_ACCEPT_ENCODING, "gzip", "ACCEPT_ENCODING");
        o.Set(CURLOPT_USERAGENT, req.userAgent.c_str(), "USERAGENT");
        o.Set(CURLOPT_SHARE, shared.share, "SHARE");
        o.Set(CURLOPT_COOKIEFILE, "", "COOKIEFILE"); // cookie engine on, jar in the share
        // Older protocol versions are refused whatever the platform's TLS settings allow.
        o.Set(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2), "SSLVERSION");
        // TLS 1.2 suites with forward secrecy only (ECDHE), authenticated encryption first; a relay that
        // offers only static RSA key exchange is refused. TLS 1.3's suites all qualify.
        o.Set(CURLOPT_SSL_CIPHER_LIST, kCipherList, "SSL_CIPHER_LIST");
        o.Set(CURLOPT_SSL_VERIFYPEER, 1L, "SSL_VERIFYPEER");
        o.Set(CURLOPT_SSL_VERIFYHOST, 2L, "SSL_VERIFYHOST");
        o.Set(CURLOPT_SSL_CTX_FUNCTION, SslCtxCallback, "SSL_CTX_FUNCTION");
        if (req.trustAnchors && req.trustAnchors->store()) {
            // The callback brings the whole store; libcurl need not read the bundle again.
            o.Set(CURLOPT_CAINFO, static_cast<const char*>(nullptr), "CAINFO");
            o.Set(CURLOPT_CAPATH, static_cast<const char*>(nullptr), "CAPATH");
        }
        o.Set(CURLOPT_NOSIGNAL, 1L, "NOSIGNAL");
        o.Set(CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs, "CONNECTTIMEOUT_MS");
        o.Set(CURLOPT_TIMEOUT_MS, req.totalTimeoutMs, "TIMEOUT_MS");
        o.Set(CURLOPT_WRITEFUNCTION, WriteBody, "WRITEFUNCTION");
        o.Set(CURLOPT_WRITEDATA, &ctx, "WRITEDATA");
        o.Set(CURLOPT_HEADERFUNCTION, WriteHeader, "HEADERFUNCTION");
        o.Set(CURLOPT_HEADERDATA, &ctx, "HEADERDATA");
        rc = o.result();
        refused = o.refused();
        if (rc == CURLE_OK) rc = Perform(h, *x);
        if (rc == CURLE_OK) rc = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
        if (rc != CURLE_OK) curl_easy_getinfo(h, CURLINFO_OS_ERRNO, &osErrno);
    }
    // libcurl checks the host name after the handshake; its refusal is a rejected certificate too.
    if (rc == CURLE_PEER_FAILED_VERIFICATION && verdict)
        verdict->store(SSLCheckState::NOT_OK, std::memory_order_release);
    tCurrent = nullptr;

    if (rc == CURLE_OK) {
        x->response = std::move(response);
    } else {
        TransferError& e = x->error;
        e.code = static_cast<int>(rc);
        e.cause = CauseOf(rc);
        e.message = curl_easy_strerror(rc);
        e.detail = detail;
        e.osErrno = static_cast<int>(osErrno);
        if (*refused) {
            e.cause = "set-up refused";
            e.detail = std::string("option ") + refused + " refused: " + e.message;
        } else if (ctx.tooLarge) {
            e.cause = e.message = "answer too large";
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            e.message = "Web request timed out";
        } else if (!curl) {
            e.cause = "set-up refused";
        }
    }
    {
        std::lock_guard lock(shared.doneMutex);
        ++shared.completions;
        shared.inFlight.fetch_sub(1);
        x->done.store(true, std::memory_order_release);
    }
    shared.doneCv.notify_all();
    headers.reset();
    connectTo.reset();
    curl.reset();
    x->finished.store(true);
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

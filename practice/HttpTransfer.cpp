#include "practice/HttpTransfer.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sarnevo {

namespace {
constexpr size_t kMaxBody = 32u << 20; // an answer larger than this is no answer of ours
} // namespace

namespace {
// The share's locks (cookies, DNS); only the worker takes them, but libcurl asks for them.
std::mutex gShareLocks[CURL_LOCK_DATA_LAST];
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    gShareLocks[data].lock();
}
void UnlockShare(CURL*, curl_lock_data data, void*) {
    gShareLocks[data].unlock();
}

// An exchange's context for libcurl's callbacks, which the worker runs for many exchanges at once.
struct WorkerContext {
    std::atomic<SSLCheckState>* verdict = nullptr;
    const TrustAnchors* anchors = nullptr;
    HttpResponse* response = nullptr;
    bool tooLarge = false;
    bool chainFailed = false; // of this exchange's handshake
};

// Where a connection's TLS context keeps the context of the exchange that opened it: the handshake,
// and with it the certificate check, happens only then (the context refuses renegotiation).
int ContextIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

WorkerContext* ContextOf(X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    return ssl ? static_cast<WorkerContext*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), ContextIndex()))
               : nullptr;
}

// Runs during the handshake on the worker: records the verdict of the chain and name check.
int VerifyCallback(int preverifyOk, X509_STORE_CTX* store) {
    WorkerContext* w = ContextOf(store);
    if (w && w->verdict) {
        if (!preverifyOk) {
            w->chainFailed = true;
            w->verdict->store(SSLCheckState::NOT_OK, std::memory_order_release);
        } else if (X509_STORE_CTX_get_error_depth(store) == 0 && !w->chainFailed) {
            w->verdict->store(SSLCheckState::OK, std::memory_order_release);
        }
    }
    return preverifyOk;
}

std::atomic<uint64_t> gTlsConnections{0};

// libcurl calls it once for each new connection, with the context of the exchange that opens it.
CURLcode SslCtxCallback(CURL*, void* sslctx, void* user) {
    auto* ctx = static_cast<SSL_CTX*>(sslctx);
    auto* w = static_cast<WorkerContext*>(user);
    gTlsConnections.fetch_add(1);
    // The shared store holds the platform's roots and our anchors; without one, libcurl has loaded
    // the platform's roots and the anchors come on top of them.
    if (w && w->anchors && w->anchors->store()) {
        SSL_CTX_set1_cert_store(ctx, w->anchors->store());
    } else if (w && w->anchors) {
        X509_STORE* store = SSL_CTX_get_cert_store(ctx);
        for (const X509Ptr& c : w->anchors->certs())
            X509_STORE_add_cert(store, c.get());
    }
    SSL_CTX_set_ex_data(ctx, ContextIndex(), w);
    SSL_CTX_set_options(ctx, SSL_OP_NO_RENEGOTIATION);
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
        w->response->headers.emplace_back(TrimHeaderText(line.substr(0, colon)),
                                          TrimHeaderText(line.substr(colon + 1)));
    }
    return size * n;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* s) const { curl_slist_free_all(s); }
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

// Joins the worker before the process's own clean-up runs (the TLS library's included).
struct JoinWorkersAtExit {
    ~JoinWorkersAtExit() { HttpTransfer::Shutdown(); }
};
} // namespace

// --- process-wide state: the cookie jar and DNS cache, and the worker with its connections ----------
// One worker thread performs every exchange, all at once, on one libcurl multi handle whose connection
// cache keeps each host's connection open between requests: a search is one request on an open
// connection, not a new TCP and TLS handshake. Nothing is joined or started per exchange, so starting
// one never waits for another's thread. The share (never freed) keeps the cookie jar across the multi
// handles the worker makes.
struct HttpTransfer::Shared {
    CURLSH* share = nullptr;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    uint64_t completions = 0;
    std::atomic<int> inFlight{0};
    std::atomic<uint64_t> workersStarted{0};

    std::mutex queueMutex; // guards queue, stop, multi (for wake-ups) and worker
    std::deque<std::shared_ptr<Exchange>> queue;
    bool stop = false;
    CURLM* multi = nullptr;
    std::thread worker;

    void Wake() {
        std::lock_guard lock(queueMutex);
        if (multi) curl_multi_wakeup(multi);
    }
    static Shared& Get() {
        static Shared* s = new Shared();
        return *s;
    }
};

// One exchange's state, shared by its handle and the worker. The fields below `error` belong to the
// worker until done.
struct HttpTransfer::Exchange {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::optional<HttpResponse> response;
    TransferError error;

    HttpRequest req;
    std::atomic<SSLCheckState>* verdict = nullptr;
    HttpResponse pending;
    WorkerContext ctx;
    std::unique_ptr<CURL, CurlDeleter> curl;
    std::unique_ptr<curl_slist, CurlDeleter> headers, connectTo;
    char detail[CURL_ERROR_SIZE] = {};
    const char* refused = "";
    bool ownConnection = false; // its trust anchors differ from those of the open connections

    void Cancel() {
        cancel.store(true);
        Shared::Get().Wake();
    }
};

// --- TrustAnchors: the platform's roots come with them ---------------------------------------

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

// --- HttpTransfer ---------------------------------------------------------------------------------

void HttpTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        Shared& s = Shared::Get();
        s.share = curl_share_init();
        curl_share_setopt(s.share, CURLSHOPT_LOCKFUNC, LockShare);
        curl_share_setopt(s.share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
        curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(s.share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        // Connections stay open in the worker's multi handle, so a handshake is rare and TLS sessions
        // need no sharing. Made after libcurl's set-up, so that its end runs before the TLS library's
        // own clean-up.
        static JoinWorkersAtExit joinAtExit;
    });
}

std::shared_ptr<HttpTransfer> HttpTransfer::Start(HttpRequest req, std::atomic<SSLCheckState>* verdict) {
    GlobalInit();
    Shared& shared = Shared::Get();
    auto x = std::make_shared<Exchange>();
    x->req = std::move(req);
    x->verdict = verdict;
    shared.inFlight.fetch_add(1);
    {
        std::lock_guard lock(shared.queueMutex);
        shared.queue.push_back(x);
        if (!shared.worker.joinable()) {
            shared.stop = false;
            shared.workersStarted.fetch_add(1);
            shared.worker = std::thread(RunWorker);
        } else if (shared.multi) {
            curl_multi_wakeup(shared.multi);
        }
    }
    return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(x)));
}

void HttpTransfer::Shutdown() {
    Shared& shared = Shared::Get();
    std::thread worker;
    {
        std::lock_guard lock(shared.queueMutex);
        shared.stop = true;
        if (shared.multi) curl_multi_wakeup(shared.multi);
        worker.swap(shared.worker);
    }
    if (worker.joinable()) worker.join();
}

uint64_t HttpTransfer::WorkersStarted() {
    return Shared::Get().workersStarted.load();
}

uint64_t HttpTransfer::TlsConnections() {
    return gTlsConnections.load();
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

// --- the worker ------------------------------------------------------------------------------------

// The exchange's libcurl handle with every option set; CURLE_OK or the refusal (worker thread).
int HttpTransfer::Setup(Exchange& x) {
    Shared& shared = Shared::Get();
    const HttpRequest& req = x.req;
    x.ctx = WorkerContext{x.verdict, req.trustAnchors.get(), &x.pending};
    x.curl.reset(curl_easy_init());
    for (auto& h : req.headers)
        x.headers.reset(curl_slist_append(x.headers.release(), h.c_str()));
    // libcurl would otherwise wait for a 100 Continue before larger bodies.
    x.headers.reset(curl_slist_append(x.headers.release(), "Expect:"));
    for (auto& c : req.connectTo)
        x.connectTo.reset(curl_slist_append(x.connectTo.release(), c.c_str()));
    if (!x.curl) return static_cast<int>(CURLE_FAILED_INIT);
    CURL* h = x.curl.get();
    CurlOptions o(h);
    o.Set(CURLOPT_ERRORBUFFER, x.detail, "ERRORBUFFER");
    o.Set(CURLOPT_PRIVATE, static_cast<void*>(&x), "PRIVATE");
    o.Set(CURLOPT_URL, req.url.c_str(), "URL");
    o.Set(CURLOPT_PROTOCOLS_STR, "https", "PROTOCOLS_STR");
    o.Set(CURLOPT_REDIR_PROTOCOLS_STR, "https", "REDIR_PROTOCOLS_STR");
    o.Set(CURLOPT_FOLLOWLOCATION, 1L, "FOLLOWLOCATION");
    o.Set(CURLOPT_MAXREDIRS, 5L, "MAXREDIRS");
    o.Set(CURLOPT_POST, 1L, "POST");
    o.Set(CURLOPT_POSTFIELDS, req.body.data(), "POSTFIELDS");
    o.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()), "POSTFIELDSIZE_LARGE");
    o.Set(CURLOPT_HTTPHEADER, x.headers.get(), "HTTPHEADER");
    if (x.connectTo) o.Set(CURLOPT_CONNECT_TO, x.connectTo.get(), "CONNECT_TO");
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
    o.Set(CURLOPT_SSL_CTX_DATA, static_cast<void*>(&x.ctx), "SSL_CTX_DATA");
    // libcurl would keep the first connection's certificate store for the later ones of the worker,
    // whatever trust anchors they bring; each connection gets its exchange's store instead.
    o.Set(CURLOPT_CA_CACHE_TIMEOUT, 0L, "CA_CACHE_TIMEOUT");
    if (req.trustAnchors && req.trustAnchors->store()) {
        // The callback brings the whole store; libcurl need not read the bundle again.
        o.Set(CURLOPT_CAINFO, static_cast<const char*>(nullptr), "CAINFO");
        o.Set(CURLOPT_CAPATH, static_cast<const char*>(nullptr), "CAPATH");
    }
    if (x.ownConnection) {
        // Open connections were checked against other trust anchors: this exchange makes and checks
        // its own, and closes it afterwards. A resumed TLS session would skip the check, so none is.
        o.Set(CURLOPT_FRESH_CONNECT, 1L, "FRESH_CONNECT");
        o.Set(CURLOPT_FORBID_REUSE, 1L, "FORBID_REUSE");
        o.Set(CURLOPT_SSL_SESSIONID_CACHE, 0L, "SSL_SESSIONID_CACHE");
    }
    o.Set(CURLOPT_NOSIGNAL, 1L, "NOSIGNAL");
    o.Set(CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs, "CONNECTTIMEOUT_MS");
    o.Set(CURLOPT_TIMEOUT_MS, req.totalTimeoutMs, "TIMEOUT_MS");
    o.Set(CURLOPT_WRITEFUNCTION, WriteBody, "WRITEFUNCTION");
    o.Set(CURLOPT_WRITEDATA, &x.ctx, "WRITEDATA");
    o.Set(CURLOPT_HEADERFUNCTION, WriteHeader, "HEADERFUNCTION");
    o.Set(CURLOPT_HEADERDATA, &x.ctx, "HEADERDATA");
    x.refused = o.refused();
    return static_cast<int>(o.result());
}

// Ends an exchange with libcurl's result and hands it to the main thread (worker thread).
void HttpTransfer::Finish(Exchange& x, int curlCode) {
    CURLcode rc = static_cast<CURLcode>(curlCode);
    Shared& shared = Shared::Get();
    long osErrno = 0;
    if (rc == CURLE_OK && x.curl)
        rc = curl_easy_getinfo(x.curl.get(), CURLINFO_RESPONSE_CODE, &x.pending.status);
    if (rc != CURLE_OK && x.curl) curl_easy_getinfo(x.curl.get(), CURLINFO_OS_ERRNO, &osErrno);
    // libcurl checks the host name after the handshake; its refusal is a rejected certificate too.
    if (rc == CURLE_PEER_FAILED_VERIFICATION && x.verdict)
        x.verdict->store(SSLCheckState::NOT_OK, std::memory_order_release);

    if (rc == CURLE_OK) {
        x.response = std::move(x.pending);
    } else {
        TransferError& e = x.error;
        e.code = static_cast<int>(rc);
        e.cause = CauseOf(rc);
        e.message = curl_easy_strerror(rc);
        e.detail = x.detail;
        e.osErrno = static_cast<int>(osErrno);
        if (*x.refused) {
            e.cause = "set-up refused";
            e.detail = std::string("option ") + x.refused + " refused: " + e.message;
        } else if (x.ctx.tooLarge) {
            e.cause = e.message = "answer too large";
        } else if (rc == CURLE_OPERATION_TIMEDOUT) {
            e.message = "Web request timed out";
        } else if (!x.curl) {
            e.cause = "set-up refused";
        }
    }
    x.headers.reset();
    x.connectTo.reset();
    x.curl.reset();
    {
        std::lock_guard lock(shared.doneMutex);
        ++shared.completions;
        shared.inFlight.fetch_sub(1);
        x.done.store(true, std::memory_order_release);
    }
    shared.doneCv.notify_all();
}

// The worker: takes new exchanges, drives all of them on one multi handle, ends the cancelled ones,
// and sleeps in libcurl's poll until a socket, a time-out or a wake-up needs it.
void HttpTransfer::RunWorker() {
    Shared& shared = Shared::Get();
    CURLM* multi = curl_multi_init();
    {
        std::lock_guard lock(shared.queueMutex);
        shared.multi = multi;
    }
    std::vector<std::shared_ptr<Exchange>> active;
    // The trust anchors the open connections were checked against (every exchange of one link shares
    // one set; a new set starts a new cache).
    std::shared_ptr<const TrustAnchors> poolAnchors;
    bool poolUsed = false;
    auto end = [&](size_t i, CURLcode rc) {
        Exchange& x = *active[i];
        if (x.curl) curl_multi_remove_handle(multi, x.curl.get());
        Finish(x, rc);
        active.erase(active.begin() + static_cast<long>(i));
    };
    for (;;) {
        std::deque<std::shared_ptr<Exchange>> incoming;
        bool stop = false;
        {
            std::lock_guard lock(shared.queueMutex);
            incoming.swap(shared.queue);
            stop = shared.stop;
        }
        for (std::shared_ptr<Exchange>& x : incoming) {
            if (stop || x->cancel.load()) {
                Finish(*x, CURLE_ABORTED_BY_CALLBACK);
                continue;
            }
            if (poolUsed && x->req.trustAnchors != poolAnchors) {
                if (active.empty()) {
                    // Nothing in flight: the old connections go, this set's connections take their place.
                    CURLM* fresh = curl_multi_init();
                    {
                        std::lock_guard lock(shared.queueMutex);
                        shared.multi = fresh;
                    }
                    curl_multi_cleanup(multi);
                    multi = fresh;
                    poolAnchors = x->req.trustAnchors;
                } else {
                    x->ownConnection = true;
                }
            } else if (!poolUsed) {
                poolAnchors = x->req.trustAnchors;
                poolUsed = true;
            }
            CURLcode rc = static_cast<CURLcode>(Setup(*x));
            if (rc == CURLE_OK && curl_multi_add_handle(multi, x->curl.get()) != CURLM_OK)
                rc = CURLE_FAILED_INIT;
            if (rc != CURLE_OK) {
                Finish(*x, rc);
                continue;
            }
            active.push_back(std::move(x));
        }
        for (size_t i = active.size(); i-- > 0;)
            if (stop || active[i]->cancel.load()) end(i, CURLE_ABORTED_BY_CALLBACK);
        if (stop) break;
        int running = 0;
        if (!active.empty() && curl_multi_perform(multi, &running) != CURLM_OK)
            while (!active.empty())
                end(active.size() - 1, CURLE_FAILED_INIT);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
            if (m->msg != CURLMSG_DONE) continue;
            const CURLcode result = m->data.result;
            for (size_t i = 0; i < active.size(); ++i)
                if (active[i]->curl.get() == m->easy_handle) {
                    end(i, result);
                    break;
                }
        }
        // Woken by a socket, a time-out of an exchange, a new exchange or a cancel.
        curl_multi_poll(multi, nullptr, 0, active.empty() ? 60000 : 1000, nullptr);
    }
    {
        std::lock_guard lock(shared.queueMutex);
        shared.multi = nullptr;
    }
    curl_multi_cleanup(multi);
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

} // namespace sarnevo

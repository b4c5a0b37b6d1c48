// One HTTPS exchange of the relay link, performed by libcurl on the HTTP client's worker thread, which
// serves every exchange and keeps each host's connection open for the next one. The main thread
// starts it (never waiting for a thread), polls isDone() once per frame and reads the response after
// that. The worker never touches the scene, the link's state or the engine log; it writes the
// certificate verdict it is given. Letting go of an exchange, or cancelling it, ends it promptly; the
// worker is joined at the latest when the process exits, so it never outlives main.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct x509_st X509;
typedef struct x509_store_st X509_STORE;

namespace sarnevo {

struct X509Deleter {
    void operator()(X509* c) const;
};
struct X509StoreDeleter {
    void operator()(X509_STORE* s) const;
};
using X509Ptr = std::unique_ptr<X509, X509Deleter>;
using X509StorePtr = std::unique_ptr<X509_STORE, X509StoreDeleter>;

enum class SSLCheckState { NOT_FINISHED = 0, OK = 1, NOT_OK = 2 };

struct HttpResponse {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // of the last response (after redirects)
    std::string body;
    // Header names compare case-insensitively.
    bool HasHeader(std::string_view name) const;
    std::string GetHeader(std::string_view name) const;
};

// Certificates that count as trusted in addition to the platform's roots. Immutable once built, so
// worker threads may read it.
class TrustAnchors {
public:
    TrustAnchors() = default;
    TrustAnchors(const TrustAnchors&) = delete;
    TrustAnchors& operator=(const TrustAnchors&) = delete;
    // PEM (one or more certificates) or DER bytes. False, with a reason, when nothing could be read.
    bool Add(std::string_view bytes, std::string* error = nullptr);
    size_t size() const { return certs_.size(); }
    const std::vector<X509Ptr>& certs() const { return certs_; }
    // The platform's roots plus these certificates as one store, built once (reading the platform's
    // bundle takes tens of milliseconds, too long to repeat for every connection). Call after the
    // last Add, on the main thread; exchanges then verify against it.
    bool BuildStore(std::string* error = nullptr);
    X509_STORE* store() const { return store_.get(); }

private:
    std::vector<X509Ptr> certs_;
    X509StorePtr store_;
};

struct HttpRequest {
    std::string url;
    std::string body;
    std::vector<std::string> headers;   // "Name: value"
    std::vector<std::string> connectTo; // libcurl CONNECT_TO entries: "host:port:connecthost:connectport"
    // The relay installations by address ("host:port" -> "demo"): a page reaches the relay only through
    // its own server, under relay/<installation>/; a socket of our own needs no route.
    std::vector<std::pair<std::string, std::string>> relayRoutes;
    std::shared_ptr<const TrustAnchors> trustAnchors;
    std::string userAgent;
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 30000;
};

// Why an exchange produced no response, for the log and support: libcurl's code (a CURLcode, 0 when
// the refusal is ours), a short cause, and the message with libcurl's detail of this exchange.
struct TransferError {
    int code = 0;
    std::string cause;   // "could not connect", "TLS handshake failed", "timed out", "cancelled", ...
    std::string message; // "Web request timed out", "answer too large", or libcurl's text of the code
    std::string detail;  // libcurl's words for this exchange (address, TLS alert); may be empty
    int osErrno = 0;     // the system's error of the connection (ECONNREFUSED, ENETUNREACH), 0 if none
    // "could not connect (curl 7: Failed to connect to 127.0.0.1 port 9 ...)"; never request or
    // response content.
    std::string ToString() const;
};

class HttpTransfer {
public:
    // Call once on the main thread before any transfer starts (libcurl's global set-up is not thread safe).
    static void GlobalInit();
    // Starts the exchange at once. sslVerdict receives the certificate verdict of the handshake.
    static std::shared_ptr<HttpTransfer> Start(HttpRequest req, std::atomic<SSLCheckState>* sslVerdict);

    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;
    // Cancels an exchange still in flight; does not wait for its worker.
    ~HttpTransfer();

    bool isDone() const;
    // Valid once done: the response, or nothing when the exchange produced none.
    const std::optional<HttpResponse>& response() const;
    // Valid once done without a response.
    const TransferError& error() const;
    // Asks the worker to give up at once; the exchange then ends without a response. A response that
    // had already arrived stays readable, but whoever cancelled no longer wants it: see cancelled().
    void Cancel();
    bool cancelled() const;

    // Transfers started and not yet done, and a wait for the next completion (tools and tests wait on
    // the exchange itself instead of spinning frames).
    static int InFlight();
    static uint64_t CompletionCount();
    static bool WaitForCompletionAfter(uint64_t seen, std::chrono::milliseconds bound);
    // Cancels every exchange and joins the worker, for the end of the process: it runs by itself at
    // exit. Exchanges started afterwards work as before.
    static void Shutdown();
    // Worker threads started so far (one serves every exchange until Shutdown), and TLS connections
    // opened, each with its own certificate check: tests and benchmarks see that a host's connection
    // is kept open and no exchange waits for a thread of its own.
    static uint64_t WorkersStarted();
    static uint64_t TlsConnections();

    struct Shared;
    struct Exchange;

private:
    explicit HttpTransfer(std::shared_ptr<Exchange> x) : x_(std::move(x)) {}
    static void RunWorker();
    static int Setup(Exchange& x);
    static void Finish(Exchange& x, int curlCode);
    std::shared_ptr<Exchange> x_; // shared with the worker, which outlives this handle when let go early
};

// application/x-www-form-urlencoded value, and a query value in a command text (RFC 3986 unreserved
// characters stay, every other byte becomes %XX).
std::string FormEncode(std::string_view value);
std::string QueryEncode(std::string_view value);
// Appends the query encoding of value to out (for buffers that are zeroed after use: with enough
// capacity reserved beforehand, no copy of the value is left behind).
void AppendQueryEncoded(std::string& out, std::string_view value);
bool IsHttpsUrl(std::string_view url);
// A response header's name or value without the blanks and line end around it.
std::string TrimHeaderText(std::string_view s);

} // namespace sarnevo

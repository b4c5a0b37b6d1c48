// The relay link's exchanges in a page, on the browser's fetch: a page has no sockets of its own, and a
// browser lets a page read answers only from the server it came from. So every exchange goes to that
// server's gateway (relay/<installation>/..., see RelayGateway.h), which checks the relay's certificate
// the way our own sockets would. The browser calls back between frames; the link polls isDone() once
// per frame as it does with the native worker.
#include "practice/HttpTransfer.h"
#include "practice/RelayGateway.h"

#include <emscripten.h>
#include <emscripten/fetch.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

// Ends the browser's request behind a fetch without its callbacks: closing a fetch still in flight
// only forgets it, and its request would later write into the freed record.
// clang-format off
EM_JS(void, sarnevo_fetch_abort, (unsigned int id), {
    if (typeof Fetch === "undefined" || !Fetch.xhrs) return;
    const xhr = Fetch.xhrs[id - 1];
    if (xhr && xhr.readyState > 0 && xhr.readyState < 4) xhr.abort();
});
// clang-format on

namespace sarnevo {

namespace {

uint64_t& completions() {
    static uint64_t n = 0;
    return n;
}
int& inFlight() {
    static int n = 0;
    return n;
}
} // namespace

struct HttpTransfer::Exchange {
    std::optional<HttpResponse> response;
    TransferError error;
    bool cancelled = false;
    bool done = false;
    std::string body;                    // kept until the browser has sent it
    std::vector<std::string> headerText; // name, value, name, value ...
    std::vector<const char*> headerPtrs; // the same, null-terminated, for the browser
    std::atomic<SSLCheckState>* verdict = nullptr;
    emscripten_fetch_t* fetch = nullptr;
    double startedMs = 0;
    long limitMs = 0;
};

bool TrustAnchors::BuildStore(std::string* error) {
    // The gateway checks the relay's certificate against its own anchors; these are kept for what
    // reads them.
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

void HttpTransfer::GlobalInit() {}

namespace {
void EndExchange(HttpTransfer::Exchange& x, gateway::Outcome outcome) {
    x.response = std::move(outcome.response);
    x.error = std::move(outcome.error);
    if (outcome.verdict && x.verdict) x.verdict->store(*outcome.verdict, std::memory_order_release);
    x.done = true;
    --inFlight();
    ++completions();
}

// The browser's answer (any status) or its failure; both come here, between frames.
void OnFetchEnd(emscripten_fetch_t* f) {
    auto* x = static_cast<HttpTransfer::Exchange*>(f->userData);
    if (!x || x->done) return;
    x->fetch = nullptr;
    HttpResponse r;
    const int status = f->status == static_cast<unsigned short>(-1) ? 0 : f->status;
    if (status > 0) {
        if (const size_t n = emscripten_fetch_get_response_headers_length(f); n > 0) {
            std::string block(n, '\0');
            emscripten_fetch_get_response_headers(f, block.data(), n);
            block.resize(std::strlen(block.c_str()));
            gateway::ParseHeaderBlock(block, r);
        }
        if (f->data && f->numBytes > 0) r.body.assign(f->data, static_cast<size_t>(f->numBytes));
    }
    const double elapsed = emscripten_get_now() - x->startedMs;
    f->userData = nullptr;
    emscripten_fetch_close(f);
    EndExchange(*x, gateway::Finish(status, std::move(r), elapsed, x->limitMs));
}

void SplitHeaders(const std::vector<std::string>& lines, HttpTransfer::Exchange& x) {
    for (const std::string& h : lines) {
        const size_t colon = h.find(':');
        if (colon == std::string::npos) continue;
        std::string name = h.substr(0, colon);
        std::string value = h.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        x.headerText.push_back(std::move(name));
        x.headerText.push_back(std::move(value));
    }
    for (const std::string& t : x.headerText)
        x.headerPtrs.push_back(t.c_str());
    x.headerPtrs.push_back(nullptr);
}
} // namespace

std::shared_ptr<HttpTransfer> HttpTransfer::Start(HttpRequest req, std::atomic<SSLCheckState>* verdict) {
    auto x = std::make_shared<Exchange>();
    x->verdict = verdict;
    ++inFlight();
    std::string why;
    const std::optional<std::string> path = gateway::PathFor(req, &why);
    if (!path) {
        TransferError e;
        e.cause = "address refused";
        e.message = "the page reaches only the relay installations, through its own server";
        e.detail = why;
        EndExchange(*x, {std::nullopt, std::move(e), std::nullopt});
        return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(x)));
    }
    x->body = std::move(req.body);
    SplitHeaders(req.headers, *x);
    // One limit for the whole exchange, as the browser offers; the connection's own limit is the
    // gateway's (it answers for a relay that does not connect).
    x->limitMs = std::max(0L, req.totalTimeoutMs);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.requestHeaders = x->headerPtrs.data();
    attr.requestData = x->body.data();
    attr.requestDataSize = x->body.size();
    attr.timeoutMSecs = static_cast<unsigned long>(x->limitMs);
    // Same-site cookies only: the gateway is on the page's own site.
    attr.withCredentials = EM_FALSE;
    attr.userData = x.get();
    attr.onsuccess = OnFetchEnd;
    attr.onerror = OnFetchEnd;
    x->startedMs = emscripten_get_now();
    // The handle keeps the exchange; the browser's callbacks come only while it lives (Cancel ends them).
    emscripten_fetch_t* f = emscripten_fetch(&attr, path->c_str());
    if (!x->done) x->fetch = f;
    return std::shared_ptr<HttpTransfer>(new HttpTransfer(std::move(x)));
}

HttpTransfer::~HttpTransfer() {
    Cancel();
}
bool HttpTransfer::isDone() const {
    return x_->done;
}
const std::optional<HttpResponse>& HttpTransfer::response() const {
    return x_->response;
}
const TransferError& HttpTransfer::error() const {
    return x_->error;
}
void HttpTransfer::Cancel() {
    x_->cancelled = true;
    emscripten_fetch_t* f = x_->fetch;
    if (!f || x_->done) return;
    x_->fetch = nullptr;
    f->userData = nullptr;
    sarnevo_fetch_abort(f->id);
    emscripten_fetch_close(f);
    TransferError e;
    e.cause = "cancelled";
    e.message = "cancelled";
    EndExchange(*x_, {std::nullopt, std::move(e), std::nullopt});
}
bool HttpTransfer::cancelled() const {
    return x_->cancelled;
}
int HttpTransfer::InFlight() {
    return inFlight();
}
uint64_t HttpTransfer::CompletionCount() {
    return completions();
}
// A page cannot wait: its answers come between frames.
bool HttpTransfer::WaitForCompletionAfter(uint64_t seen, std::chrono::milliseconds) {
    return completions() > seen;
}
void HttpTransfer::Shutdown() {}
uint64_t HttpTransfer::WorkersStarted() {
    return 0;
}
uint64_t HttpTransfer::TlsConnections() {
    return 0;
}

} // namespace sarnevo

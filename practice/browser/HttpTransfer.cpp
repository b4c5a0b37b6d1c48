// The relay link's exchanges in a page. A page has no sockets of its own, and the relay answers a
// browser only through a same-origin gateway; until the page goes through one, every exchange ends at
// once without a response, with a cause that says so, and the link shows its "no response" message.
#include "practice/HttpTransfer.h"

#include <openssl/x509.h>

namespace sarnevo {

namespace {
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

} // namespace sarnevo

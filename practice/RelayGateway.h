// How a page reaches the relay. A browser answers a page only from the server the page came from, so
// that server forwards relay/<installation>/... to the installation over TLS, checks its certificate
// and host name, and answers for it when the installation cannot be reached (the header below). These
// pieces turn a relay address into that path and the gateway's and the browser's outcomes into the
// link's response or transport error; the browser's transport uses them, and they hold no state.
#pragma once

#include "practice/HttpTransfer.h"

#include <optional>
#include <string>
#include <string_view>

namespace sarnevo::gateway {

// Set by the gateway on an answer it makes itself because the relay gave none: a word ("unreachable",
// "certificate", "dropped", "timeout", "refused") and, for "timeout", its limit in seconds. A relay
// cannot set it: the gateway removes it from the relay's answers.
inline constexpr const char* kFailureHeader = "Relay-Gateway-Error";

// The path below the page's address for an exchange with req.url: the host rewrite (req.connectTo)
// applied first, then the installation of that address (req.relayRoutes). Nothing, with a reason,
// for an address that is no relay installation's or is not https.
std::optional<std::string> PathFor(const HttpRequest& req, std::string* why = nullptr);

// "name: value" lines (CRLF or LF), in order; lines without a colon are skipped.
void ParseHeaderBlock(std::string_view block, HttpResponse& into);

// How an exchange through the gateway ended, from what the browser reported.
struct Outcome {
    std::optional<HttpResponse> response;
    TransferError error; // when there is no response
    // The certificate verdict this exchange gives the link; none leaves the previous one.
    std::optional<SSLCheckState> verdict;
};
// status: the HTTP status, 0 when the browser got no answer at all; elapsedMs against limitMs tells a
// time-out from a server that did not answer.
Outcome Finish(int status, HttpResponse received, double elapsedMs, long limitMs);

} // namespace sarnevo::gateway

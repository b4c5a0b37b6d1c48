/*
 * Carries relay requests over the page's own server when the app runs in a browser. PathFor turns
 * a request's https address into a path below "relay/", or refuses it with a reason;
 * ParseHeaderBlock fills the response's headers from raw text; Finish decides whether the outcome
 * is a response or an error and what is known about the certificate. The functions share no state,
 * but headers and body must be in the response before Finish, which looks for the gateway's
 * failure header and checks the size.
 */
#include "practice/RelayGateway.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace sarnevo::gateway {

namespace {
constexpr size_t kMaxBody = 32u << 20; // as for a socket of our own: no answer of ours is larger

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

TransferError Failure(const char* cause, std::string message, std::string detail = {}) {
    TransferError e;
    e.cause = cause;
    e.message = std::move(message);
    e.detail = std::move(detail);
    return e;
}
} // namespace

std::optional<std::string> PathFor(const HttpRequest& req, std::string* why) {
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::string_view url = req.url;
    if (!IsHttpsUrl(url)) return refuse("not an https address");
    url.remove_prefix(8);
    const size_t end = url.find_first_of("/?#");
    const std::string_view authority = url.substr(0, end);
    // An address that ends after the host gets "/", and one that goes straight to a query gets a
    // slash in front: "?a=1#b" becomes "/?a=1". The fragment is dropped, as it is never part of an
    // HTTP request.
    std::string rest(end == std::string_view::npos ? std::string_view("/") : url.substr(end));
    if (rest.front() != '/') rest.insert(0, "/");
    if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
    // A user name in the address would go nowhere the gateway knows; neither would an empty host.
    if (authority.empty() || authority.find('@') != std::string_view::npos)
        return refuse("no host in the address");
    std::string address = Lower(authority);
    // A colon inside brackets belongs to an IPv6 host and is no port, so only one after the last
    // bracket counts. The default port is spelled out because the rewrites and routes below are
    // matched as host and port.
    const size_t bracket = address.rfind(']');
    const size_t colon = address.rfind(':');
    if (colon == std::string::npos || (bracket != std::string::npos && colon < bracket)) address += ":443";
    // The host rewrite: the installation the relay number chooses, whatever relay host the URL named.
    for (const std::string& entry : req.connectTo) {
        const std::string e = Lower(entry);
        // An entry is the address, a colon and its replacement: for "relay:443" the entry
        // "relay:443:node:8443" gives "node:8443". The size test skips an entry with nothing after
        // that colon, and the first match wins.
        if (e.size() > address.size() + 1 && e.compare(0, address.size(), address) == 0 &&
            e[address.size()] == ':') {
            address = e.substr(address.size() + 1);
            break;
        }
    }
    for (const auto& [route, installation] : req.relayRoutes) {
        if (Lower(route) != address) continue;
        // Only names of our own reach the gateway's path.
        const bool plain =
            !installation.empty() && std::all_of(installation.begin(), installation.end(), [](char c) {
                // Capitals, dots and slashes are refused, so the name stays a single path segment.
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            });
        if (!plain) return refuse("installation name \"" + installation + "\" is not a plain name");
        return "relay/" + installation + rest;
    }
    return refuse(address + " is no relay installation");
}

void ParseHeaderBlock(std::string_view block, HttpResponse& into) {
    while (!block.empty()) {
        const size_t nl = block.find('\n');
        const std::string_view line = block.substr(0, nl);
        block = nl == std::string_view::npos ? std::string_view() : block.substr(nl + 1);
        const size_t colon = line.find(':');
        // Blank lines and a status line such as "HTTP/1.1 200 OK" have no colon and are skipped.
        // Repeated names are kept as separate entries, in order.
        if (colon == std::string_view::npos || colon == 0) continue;
        into.headers.emplace_back(TrimHeaderText(line.substr(0, colon)),
                                  TrimHeaderText(line.substr(colon + 1)));
    }
}

Outcome Finish(int status, HttpResponse received, double elapsedMs, long limitMs) {
    Outcome out;
    // The 50 milliseconds of slack let a slightly early end count as the limit: with a limit of
    // 10000, 9950 elapsed is a timeout. With a limit of 0 the end is reported as a failed
    // connection.
    if (status <= 0) {
        // The browser says only that nothing came; the clock says whether its limit ended it.
        if (limitMs > 0 && elapsedMs + 50 >= static_cast<double>(limitMs)) {
            out.error = Failure("timed out", "Web request timed out",
                                "no answer after " + std::to_string(limitMs) + " milliseconds");
        } else {
            out.error = Failure("could not connect", "no answer from the page's server",
                                "the page's server did not answer");
        }
        return out;
    }
    // Checked before the body and status are used: with this header the answer is the gateway's
    // own report and must not pass as the relay's response.
    if (received.HasHeader(kFailureHeader)) {
        const std::string value = received.GetHeader(kFailureHeader);
        const std::string word = value.substr(0, value.find(' '));
        const std::string from = "gateway (HTTP " + std::to_string(status) + "): ";
        if (word == "certificate") {
            out.error = Failure("certificate rejected", "the relay's certificate was not accepted",
                                from + "the relay's certificate or host name did not verify");
            out.verdict = SSLCheckState::NOT_OK;
        } else if (word == "unreachable") {
            // The verdict keeps its initial value here, since no certificate was seen.
            out.error = Failure("could not connect", "the relay could not be reached",
                                from + "no connection to the relay");
        } else if (word == "dropped") {
            out.error = Failure("connection lost", "the relay closed the connection",
                                from + "the relay closed the connection without an answer");
            out.verdict = SSLCheckState::OK;
        } else if (word == "timeout") {
            const std::string seconds =
                value.size() > word.size() ? TrimHeaderText(value.substr(word.size())) : "";
            // Missing or unreadable digits give 0, and the duration is then left out; "timeout 30"
            // is reported as 30000 milliseconds.
            const long s = std::strtol(seconds.c_str(), nullptr, 10);
            out.error = Failure("timed out", "Web request timed out",
                                from + "no answer from the relay" +
                                    (s > 0 ? " after " + std::to_string(s * 1000) + " milliseconds" : ""));
            out.verdict = SSLCheckState::OK;
        } else {
            out.error = Failure("gateway refused", "the page's server refused the request",
                                from + (value.empty() ? "no reason given" : value));
        }
        return out;
    }
    if (received.body.size() > kMaxBody) {
        out.error = Failure("answer too large", "answer too large");
        return out;
    }
    // Any positive status ends here as a response, 404 and 500 included; judging it is left to the
    // caller.
    received.status = status;
    out.response = std::move(received);
    // The gateway forwards only what came from a relay whose certificate it verified.
    out.verdict = SSLCheckState::OK;
    return out;
}

} // namespace sarnevo::gateway

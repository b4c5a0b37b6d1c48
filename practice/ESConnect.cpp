#include "practice/ESConnect.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "practice/Base64.h"
#include "shell/Global.h"
#include "viewer/DentureControl.h"
#include "viewer/TransferParams.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/prctl.h>

// Whether this build runs under AddressSanitizer (clang says so through __has_feature).
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SARNEVO_HAS_ASAN 1
#endif
#endif
#ifndef SARNEVO_HAS_ASAN
#define SARNEVO_HAS_ASAN 0
#endif

namespace sarnevo {

namespace {
// The order counts: LoadTrustAnchors stops at the first entry that is missing or rejected, and the
// entries after it are then not loaded.
constexpr std::array<const char*, 8> kTrustAnchorResources = {
    "Certificates/addtrust.intermediate",
    "Certificates/thawte.intermediate",
    "Certificates/addtrust.root",
    "Certificates/thawte.root",
    "Certificates/addtrust2.root",
    "Certificates/comodo_rsa_domain_validation",
    "Certificates/comodo_rsa_certification_authority",
    "Certificates/relay.domain"};

// This and the next two are Java class names matched literally against the "type" and "message"
// fields of a relay error in HandleErrors; a changed character would send the error to the general
// branch there.
constexpr const char* kParticipantNotFound =
    "com.kaltero.vesmira.security.exceptions.ParticipantNotFoundException";
constexpr const char* kPushNotification =
    "com.halvardo.quenor.information.contract.PushNotificationException";
constexpr const char* kPushTimeout = "java.util.concurrent.TimeoutException";

void LogInfo(const std::string& s) {
    engine::Log::Info("relay link: " + s);
}
void LogError(const std::string& s) {
    engine::Log::Error("relay link: " + s);
}

// A string inside a JSON text we write. The values the protocol carries (digits, identifiers,
// Base64) come out unchanged; quotes, backslashes and control characters cannot break the text.
std::string JsonInner(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    // Unsigned on purpose: where char is signed, UTF-8 bytes from 0x80 up would be negative and
    // fall into the control character branch.
    for (unsigned char c : v) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// "host" or "host:port" (IPv6 in brackets) -> host and port, 443 when none is given.
std::pair<std::string, std::string> SplitHostPort(const std::string& hp) {
    // The brackets stay part of the host: "[::1]:8443" gives "[::1]" and "8443", and "[::1]" alone
    // gets port 443.
    if (!hp.empty() && hp.front() == '[') {
        const auto close = hp.find(']');
        if (close != std::string::npos) {
            const std::string host = hp.substr(0, close + 1);
            if (close + 1 < hp.size() && hp[close + 1] == ':') return {host, hp.substr(close + 2)};
            return {host, "443"};
        }
    }
    // Splits only when there is exactly one colon. An IPv6 address without brackets has several,
    // so it is kept whole and gets port 443.
    const auto colon = hp.rfind(':');
    if (colon != std::string::npos && hp.find(':') == colon)
        return {hp.substr(0, colon), hp.substr(colon + 1)};
    return {hp, "443"};
}

std::string StripQuotes(std::string_view s) {
    // Trailing line ends and blanks go first; otherwise they would hide the closing quote from the
    // last loop.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.remove_suffix(1);
    while (!s.empty() && s.front() == '"')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == '"')
        s.remove_suffix(1);
    return std::string(s);
}

std::optional<Json> ParseJson(std::string_view text) {
    // With exceptions switched off, a syntax error yields a discarded value, which becomes
    // nullopt. Callers can then treat bad JSON as a missing answer.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// A text field of an answer: empty when absent; any other type is an answer of the wrong shape.
std::string TextField(const Json& obj, const char* name) {
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return {};
    // get throws when the value is not a string. The exception leaves the reader and is caught in
    // POST, which marks the answer as malformed.
    return it->get<std::string>();
}

constexpr RelayInstallation kInstallations[] = {RelayInstallation::Production, RelayInstallation::Development,
                                                RelayInstallation::Demo, RelayInstallation::Test};
} // namespace

// --- settings -------------------------------------------------------------------------------------

const char* ESConnect::InstallationName(RelayInstallation i) {
    switch (i) {
    case RelayInstallation::Development:
        return "development";
    case RelayInstallation::Demo:
        return "demo";
    case RelayInstallation::Test:
        return "test";
    default:
        return "production";
    }
}

std::string ESConnect::RelayHost(RelayInstallation i) {
    // A host configured in Global comes first; the build-time host is used only when that is
    // empty.
    std::string h = Global::GetRelayHost(InstallationName(i));
    if (!h.empty()) return h;
    switch (i) {
    case RelayInstallation::Development:
        return SARNEVO_RELAY_HOST_DEVELOPMENT;
    case RelayInstallation::Demo:
        return SARNEVO_RELAY_HOST_DEMO;
    case RelayInstallation::Test:
        return SARNEVO_RELAY_HOST_TEST;
    default:
        return SARNEVO_RELAY_HOST_PRODUCTION;
    }
}

std::optional<RelayInstallation> ESConnect::InstallationFor(std::string_view n) {
    // Two characters or fewer choose nothing, so "91" gives nullopt while "912" gives Development.
    // Longer numbers with no listed prefix, such as "935", go to Production.
    if (n.size() <= 2) return std::nullopt;
    if (n.starts_with("91")) return RelayInstallation::Development;
    if (n.starts_with("92")) return RelayInstallation::Demo;
    if (n.starts_with("94")) return RelayInstallation::Test;
    return RelayInstallation::Production;
}

void ESConnect::GetKalteroServer() {
    // With a number too short to choose an installation, kalteroServer keeps its previous value.
    if (const auto i = InstallationFor(Global::GetKalteroVesmiraID()))
        kalteroServer = "https://" + RelayHost(*i);
}

std::string ESConnect::Msg(std::string_view key) {
    try {
        return Global::GetLMStr(key);
    } catch (const std::exception&) {
        // The key itself stands in for the missing text. Callers read an empty message as "no
        // error", so returning nothing here would hide the failure.
        LogError("message text \"" + std::string(key) + "\" is missing");
        return std::string(key);
    }
}

// --- component ------------------------------------------------------------------------------------

void ESConnect::LoadTrustAnchors() {
    // Every scene's link loads the set anew; made of the same bytes as the last one, the last one's
    // store is kept (building it reads the platform's whole bundle, tens of milliseconds).
    static std::vector<std::string> builtFrom;
    static std::shared_ptr<const TrustAnchors> built;
    std::vector<std::string> from;
    auto anchors = std::make_shared<TrustAnchors>();
    for (const char* res : kTrustAnchorResources) {
        auto text = engine::Resources::LoadText(res);
        if (text) from.push_back(text->bytes);
        std::string why;
        if (!text) {
            // The relay maker's own certificates do not ship with this app: their absence is the usual
            // case, not one a user can do anything about. The log keeps it for support.
            engine::Log::Info(std::string("CertStore Error:") + " resource " + res + " not found");
            break;
        }
        if (!anchors->Add(text->bytes, &why)) {
            engine::Log::Warning(std::string("CertStore Error:") + " " + res + ": " + why);
            break;
        }
    }
    if (const std::string extra = Global::GetRelayTrustAnchor(); !extra.empty()) {
        std::string bytes, why;
        if (!engine::ReadFileBytes(extra, bytes))
            LogError("trust anchor file " + extra + " cannot be read");
        else if (!anchors->Add(bytes, &why))
            LogError("trust anchor file " + extra + ": " + why);
        from.push_back("extra:" + extra);
        from.push_back(std::move(bytes));
    }
    if (built && from == builtFrom) {
        x509Collection = built;
        return;
    }
    if (std::string why; !anchors->BuildStore(&why)) {
        LogError(why);
        built.reset();
    } else {
        built = anchors;
        builtFrom = std::move(from);
    }
    x509Collection = std::move(anchors);
}

void ESConnect::Start() {
    HttpTransfer::GlobalInit();
    LoadTrustAnchors();
    crypto = Crypto();
    patients.clear();
    if (connectErrors.empty()) {
        connectErrors = {{"0", "qorvelas_OK"},
                         {"1", "qorvelas_InputMissing"},
                         {"2", "qorvelas_QueryEmpty"},
                         {"3", "qorvelas_VXNumberUnknown"},
                         {"4", "qorvelas_LoginWrong"},
                         {"5", "qorvelas_SessionsIDUnknown"},
                         {"6", "qorvelas_SessionIDTimeout"}};
    }
    bAlreadyCallingEService = false;
    // The first switch into 3D replaced the scene while the photo was on its way: the link of the head
    // scene asks for it again, so that the patient's photo shows all the same.
    if (photoAfterSwitch && bLoginOK) {
        const int id = *photoAfterSwitch;
        photoAfterSwitch.reset();
        currPatId = id;
        bAlreadyCallingEService = true;
        RequestPhoto(id);
    }
    photoAfterSwitch.reset();
}

void ESConnect::OnDestroy() {
    if (runningRoutines() > 0) {
        LogInfo("link ended with requests in flight; their answers are dropped");
        bAlreadyCallingEService = false;
    }
}

void ESConnect::Reset() {
    CancelInFlight();
    patients.clear();
    bLoginOK = false;
    kalteroUid.clear();
    sessionID.clear();
    errMsg.clear();
    errCause.clear();
    photoError.clear();
    photoAfterSwitch.reset();
    bErrorsOccurred = false;
    offset = 0;
    bAlreadyCallingEService = false;
    Global::SetOff3DMode();
}

// --- transport ------------------------------------------------------------------------------------

std::string ESConnect::ParticipantBody(std::string_view relayNumber) {
    return "[\"" + JsonInner(relayNumber) + "\"]";
}

HttpRequest ESConnect::MakeRequest(std::string url, std::string body, bool form) {
    HttpRequest req;
    req.url = std::move(url);
    req.body = std::move(body);
    if (form) {
        req.headers = {"Content-Type: application/x-www-form-urlencoded"};
    } else {
        req.headers = {"Content-Type: text/plain", "Accept: application/json"};
    }
    // Host rewrite: a URL naming any relay host goes to the installation the current number chooses;
    // the Host header, the TLS server name and the certificate check stay those of the URL.
    if (const auto chosen = InstallationFor(Global::GetKalteroVesmiraID())) {
        const auto [toHost, toPort] = SplitHostPort(RelayHost(*chosen));
        for (RelayInstallation i : kInstallations) {
            if (i == *chosen) continue;
            const auto [fromHost, fromPort] = SplitHostPort(RelayHost(i));
            if (fromHost == toHost && fromPort == toPort) continue;
            req.connectTo.push_back(fromHost + ":" + fromPort + ":" + toHost + ":" + toPort);
        }
    }
    for (RelayInstallation i : kInstallations) {
        const auto [host, port] = SplitHostPort(RelayHost(i));
        req.relayRoutes.emplace_back(host + ":" + port, InstallationName(i));
    }
    req.trustAnchors = x509Collection;
    req.userAgent = std::string("Sarnevo3D/") + SARNEVO_VERSION;
    req.connectTimeoutMs = connectTimeoutMs;
    req.totalTimeoutMs = totalTimeoutMs;
    return req;
}

engine::Routine ESConnect::POST(std::string url, std::string b, CallReadResponse callReadResponse) {
    co_await engine::NextFrame{};
    errMsg.clear();
    errCause.clear();
    bErrorsOccurred = false;
    transportError.clear();

    auto transfer = Track(
        HttpTransfer::Start(MakeRequest(kalteroServer + "/" + url, std::move(b), false), &sslCheckState));
    // The answer is read in a later frame than the one that sent the request, however fast it comes
    // back on an open connection: every request shows its busy state for at least a frame.
    do
        co_await engine::NextFrame{};
    while (!transfer->isDone());
    // Cancelled by a reset of the link: the answer belongs to the conversation before it.
    if (transfer->cancelled()) co_return;
    std::optional<HttpResponse> response = transfer->response();
    TransferError failure = transfer->error();

    if (response && response->HasHeader("Kaltero-Auth-Required")) {
        const std::string target = response->GetHeader("Kaltero-Auth-Required");
        response.reset();
        if (!IsHttpsUrl(target)) {
            failure = {};
            failure.cause = "hand-off refused";
            failure.message = "authentication hand-off to a non-https address refused";
        } else {
            const char* platform =
                engine::Application::platform() == engine::RuntimePlatform::Android ? "Android" : "iOS";
            const std::string form =
                "app_id=" + FormEncode("qorvel.online") + "&app_version=" + FormEncode("1.0") +
                "&app_platform=" + FormEncode(platform) + "&locale=" + FormEncode("de_DE") + "&device_id=";
            transfer = Track(HttpTransfer::Start(MakeRequest(target, form, true), &sslCheckState));
            do
                co_await engine::NextFrame{};
            while (!transfer->isDone());
            if (transfer->cancelled()) co_return;
            response = transfer->response();
            failure = transfer->error();
        }
    }

    if (response) {
        try {
            callReadResponse(*this, *response);
        } catch (const Json::parse_error&) {
            MarkMalformed("answer does not parse");
        } catch (const std::exception& e) {
            MarkMalformed(std::string("answer of unexpected shape (") + e.what() + ")");
        }
        co_return;
    }
    const char* shown = sslCheckState.load(std::memory_order_acquire) == SSLCheckState::NOT_OK
                            ? "sslCheckFailed"
                            : "qorvelas_SessionIDTimeout";
    LogError("request " + url + " ended without a response: " + failure.ToString() + "; the user is shown " +
             shown);
    Reset();
    bErrorsOccurred = true;
    errMsg = Msg(shown);
    transportError = failure.detail.empty() ? failure.cause : failure.cause + ": " + failure.detail;
    errCause = CauseLine(failure);
}

std::string ESConnect::CauseLine(const TransferError& failure) {
    const std::string& c = failure.cause;
    if (c == "could not connect" || c == "host name not found") {
        // The system's own error tells a refusing relay from a network that is down.
        const int e = failure.osErrno;
        if (c == "host name not found") return Msg("netNoName");
        if (e == ENETUNREACH || e == EHOSTUNREACH || e == ENETDOWN) return Msg("netUnreachable");
        return Msg("netRefused");
    }
    if (c == "timed out") {
        // libcurl says which limit ran out ("... after 10001 milliseconds"); the limit itself otherwise.
        long ms = totalTimeoutMs;
        if (const size_t at = failure.detail.find(" after "); at != std::string::npos) {
            const long said = std::strtol(failure.detail.c_str() + at + 7, nullptr, 10);
            if (said > 0) ms = said;
        }
        std::string text = Msg("netTimeout");
        if (const size_t at = text.find("{0}"); at != std::string::npos)
            text.replace(at, 3, std::to_string(std::max(1L, (ms + 500) / 1000)));
        return text;
    }
    if (c == "connection lost") return Msg("netDropped");
    if (c == "TLS handshake failed") return Msg("netTls");
    if (c == "certificate rejected") return ""; // "sslCheckFailed" says it already
    if (c == "hand-off refused") return Msg("netHandoff");
    if (c == "address refused" || c == "too many redirects") return Msg("netRedirect");
    if (c == "answer too large") return Msg("netTooLarge");
    if (c == "cancelled") return "";
    return Msg("netFailed");
}

std::shared_ptr<HttpTransfer> ESConnect::Track(std::shared_ptr<HttpTransfer> transfer) {
    // The list holds weak pointers and so does not keep finished transfers alive. Dead entries are
    // swept on each addition, which keeps the list from growing over a long session.
    std::erase_if(inFlight, [](const std::weak_ptr<HttpTransfer>& t) { return t.expired(); });
    inFlight.push_back(transfer);
    return transfer;
}

void ESConnect::CancelInFlight() {
    for (const std::weak_ptr<HttpTransfer>& t : inFlight)
        if (const auto transfer = t.lock()) transfer->Cancel();
    inFlight.clear();
}

void ESConnect::MarkMalformed(std::string_view what) {
    LogError(std::string(what));
    // Milder than Reset: identifier, keys and session stay, so the user can repeat the request.
    // Freeing the busy flag is what makes that possible.
    errMsg = Msg("unknownError");
    bErrorsOccurred = true;
    bAlreadyCallingEService = false;
}

void ESConnect::Send(const char* url, std::string body, CallReadResponse reader) {
    StartRoutine(POST(url, std::move(body), std::move(reader)));
}

void ESConnect::SendCommand(std::string_view commandText, CallReadResponse reader) {
    // The envelope is built before this method returns, and only the sealed copy goes to the
    // routine. DoLogin relies on this when it wipes its command buffer right after the call.
    Bytes envelope = GetEncrpytedJSONCommand(commandText);
    if (envelope.empty()) {
        // Clears the busy flag the caller has just set; GetPatBefundData reads that as the sign
        // that nothing was sent.
        MarkMalformed("no session key for a command");
        return;
    }
    Send(sURLSendCommand, std::string(envelope.begin(), envelope.end()), std::move(reader));
}

// --- envelope -------------------------------------------------------------------------------------

const std::string& ESConnect::EphemeralKeyBase64() {
    // The DER encoder of OpenSSL 3 costs more than the whole AES work of a command, so the key element
    // is kept while the public point stays the same (it changes with every participant fetch).
    static Bytes cachedPoint;
    // Function statics are shared by all ESConnect objects; comparing the public point keeps one
    // link from getting another's key. The returned reference shows whatever a later call stores.
    static std::string cachedB64;
    // An uncompressed point takes 1 + 2n bytes, which is 133 for the 66-byte field of P-521, so
    // 256 is ample.
    uint8_t point[256];
    size_t len = 0;
    if (!keyTemp || EVP_PKEY_get_octet_string_param(keyTemp.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point,
                                                    sizeof point, &len) != 1) {
        // Without a readable point there is nothing to compare, so the key is encoded afresh on
        // each call. With no key at all the result is empty, and GetEncrpytedJSONCommand refuses
        // to build an envelope.
        cachedPoint.clear();
        cachedB64.clear();
        if (keyTemp) cachedB64 = Base64::Encode(Crypto::PublicKeyDer(keyTemp.get()));
        return cachedB64;
    }
    if (cachedB64.empty() || cachedPoint.size() != len ||
        !std::equal(point, point + len, cachedPoint.begin())) {
        cachedPoint.assign(point, point + len);
        cachedB64 = Base64::Encode(Crypto::PublicKeyDer(keyTemp.get()));
    }
    return cachedB64;
}

Bytes ESConnect::GetEncrpytedJSONCommand(std::string_view data) {
    // Both are needed: the body is sealed under sessionKey, and the relay can derive the same key
    // only from the public half of the matching keyTemp.
    if (sessionKey.size() != 32 || !keyTemp) return {};
    const Bytes body = crypto.EncryptWithAES(data, sessionKey);
    const std::string& key = EphemeralKeyBase64();
    if (body.empty() || key.empty()) return {};
    std::string text;
    // Base64 turns 3 bytes into 4 characters, and the 64 covers the fixed parts. This only saves
    // reallocations; the string still grows if escaping lengthens the identifier.
    text.reserve(kalteroUid.size() + body.size() * 4 / 3 + key.size() * 4 / 3 + 64);
    text += "[ \"";
    // Only the identifier is escaped, as the Base64 alphabet has no character that JSON would need
    // escaped.
    text += JsonInner(kalteroUid);
    text += "\", \"REMOTE_COMMAND\", \"";
    text += key;
    text += "\", \"X.509\", \"";
    text += Base64::Encode(body);
    text += "\", 15000]";
    return Bytes(text.begin(), text.end());
}

std::optional<Json> ESConnect::DecryptResponse(const HttpResponse& r) {
    // Only an object can be the relay's error; the usual answer, a JSON string, needs no parse.
    const auto start = r.body.find_first_not_of(" \t\r\n");
    const auto parsed = start != std::string::npos && r.body[start] == '{' ? ParseJson(r.body) : std::nullopt;
    if (parsed && parsed->is_object() && parsed->contains("error")) {
        // An unencrypted error object leaves its message in errMsg and returns nothing, so the
        // caller's HandleErrors then takes the path for a missing answer.
        errMsg = HandleErrors(parsed, "Decryptresopnse");
        return std::nullopt;
    }
    std::string why;
    const auto text = crypto.DecryptWithAES(StripQuotes(r.body), sessionKey, &why);
    if (!text) {
        MarkMalformed("answer cannot be opened: " + why);
        return std::nullopt;
    }
    auto answer = ParseJson(*text);
    if (!answer || !answer->is_object()) {
        MarkMalformed("decrypted answer is not a JSON object");
        return std::nullopt;
    }
    return answer;
}

std::string ESConnect::HandleErrors(const std::optional<Json>& obj, std::string_view problemcaller) {
    // A failed certificate check outranks whatever the answer contains.
    if (sslCheckState.load(std::memory_order_acquire) == SSLCheckState::NOT_OK) return Msg("sslCheckFailed");
    if (!obj) {
        LogError("no answer in " + std::string(problemcaller));
        // A missing answer is treated as a broken link: Reset drops session, identifier and
        // patient list. The error flag is set afterwards because Reset clears it.
        Reset();
        bErrorsOccurred = true;
        return Msg("timeOut");
    }
    if (!obj->is_object() || !obj->contains("error")) return {};
    const Json& e = (*obj)["error"];
    // Compares the JSON text, so only the number 0 counts as success; the string "0" dumps with
    // its quotes and does not match.
    const std::string s = e.dump();
    if (s == "0") return {};
    bErrorsOccurred = true;
    // Wrong login, unknown session and timed-out session end the session here. The other codes in
    // the table leave it usable.
    if (s == "4" || s == "5" || s == "6") {
        sessionID.clear();
        bLoginOK = false;
    }
    if (const auto it = connectErrors.find(s); it != connectErrors.end()) return Msg(it->second);

    // An error object of the relay itself.
    std::string msg;
    // Gives strings as they are, other values as JSON text, and an empty string when e is not an
    // object or lacks the field. The comparisons below then simply fail instead of throwing.
    const auto field = [&](const char* name) -> std::string {
        if (!e.is_object() || !e.contains(name)) return {};
        const Json& v = e[name];
        return v.is_string() ? v.get<std::string>() : v.dump();
    };
    const bool hasMessage = e.is_object() && e.contains("message");
    if (field("type") == kParticipantNotFound)
        msg = Msg("qorvelas_VXNumberUnknown");
    else if (field("type") == kPushNotification && field("message") == kPushTimeout)
        msg = Msg("timeOut");
    else if (hasMessage)
        msg = field("message");
    else
        msg = Msg("unknownError");
    // Errors outside the table end the session too, but the participant's identifier and keys stay
    // valid for a new StartSession.
    sessionID.clear();
    bLoginOK = false;
    return msg;
}

// --- session --------------------------------------------------------------------------------------

void ESConnect::GetKalteroUID(const std::string& kalteroVesmiraId) {
    if ((!kalteroUid.empty() && !sessionKey.empty()) || bAlreadyCallingEService) return;
    // Chooses the server before sending, because POST puts kalteroServer in front of the path.
    GetKalteroServer();
    bAlreadyCallingEService = true;
    Send(sURLGetParticipant, ParticipantBody(kalteroVesmiraId), &ESConnect::ReadGetParticipant);
}

void ESConnect::KeepSecretsFromDumps() {
    // A core dump or another process of the same user attaching would read the session key (and the
    // password while it is typed) out of memory. The sanitizer builds keep the process open to their
    // leak checker, which attaches to the process at its exit. A page has neither core dumps nor prctl.
#if !defined(__SANITIZE_ADDRESS__) && !SARNEVO_HAS_ASAN && !defined(__EMSCRIPTEN__)
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        LogError(std::string("cannot keep secrets out of core dumps: ") + std::strerror(errno));
#endif
}

void ESConnect::ReadGetParticipant(const HttpResponse& r) {
    const auto parsed = ParseJson(r.body);
    errMsg = HandleErrors(parsed, "Readgetparticpant");
    if (!errMsg.empty()) LogInfo("participant fetch: " + errMsg);
    if (errMsg.empty() && parsed->is_object() && parsed->contains("id") && parsed->contains("publicKey")) {
        const std::string id = (*parsed)["id"].get<std::string>();
        const std::string publicKey = (*parsed)["publicKey"].get<std::string>();
        std::string why;
        PKeyPtr newKey;
        SecureBytes key = crypto.CalcSessionKey(publicKey, newKey, &why);
        if (key.empty()) {
            MarkMalformed("participant key unusable: " + why);
            return;
        }
        kalteroUid = id;
        sessionKey = std::move(key);
        keyTemp = std::move(newKey);
        KeepSecretsFromDumps();
    }
    bAlreadyCallingEService = false;
}

void ESConnect::StartSession(const std::string& kalteroVesmiraId) {
    if (bAlreadyCallingEService) return;
    bAlreadyCallingEService = true;
    SendCommand("startsession?vxnumber=" + QueryEncode(kalteroVesmiraId),
                &ESConnect::ReadGetStartSessionResponse);
}

void ESConnect::ReadGetStartSessionResponse(const HttpResponse& r) {
    const auto answer = DecryptResponse(r);
    if (answer) {
        errMsg = HandleErrors(answer, "Readgetstartsessionresponse");
        // An answer without a sessionid leaves the previous value in place; a sessionid that is
        // not a string throws and ends in POST's handler.
        if (errMsg.empty() && answer->contains("sessionid"))
            sessionID = (*answer)["sessionid"].get<std::string>();
    }
    bAlreadyCallingEService = false;
}

void ESConnect::DoLogin(std::string_view loginName, std::string_view pw) {
    if (bAlreadyCallingEService) return;
    bAlreadyCallingEService = true;
    const std::string prefix =
        "login?sessionid=" + QueryEncode(sessionID) + "&user=" + QueryEncode(loginName) + "&password=";
    // One buffer, large enough from the start and zeroed afterwards: the password lives only as long
    // as the encryption of this command.
    std::string command;
    // Three characters per byte leave room for escapes such as %26. A reallocation while appending
    // would leave a copy of the password behind in freed memory.
    command.reserve(prefix.size() + 3 * pw.size() + 1);
    command += prefix;
    AppendQueryEncoded(command, pw);
    SendCommand(command, &ESConnect::ReadGetLoginResponse);
    // Covers the capacity and not just the size. The command is no longer needed here, since
    // SendCommand has already encrypted it.
    SecureZero(command.data(), command.capacity());
}

void ESConnect::ReadGetLoginResponse(const HttpResponse& r) {
    errMsg = HandleErrors(DecryptResponse(r), "Readgetloginresponse");
    if (errMsg.empty()) {
        bLoginOK = true;
        Global::SetQorvelLoginOk();
    }
    bAlreadyCallingEService = false;
}

// --- patient commands -----------------------------------------------------------------------------

ESConnect::SearchName ESConnect::SplitSearchText(std::string_view s) {
    SearchName n;
    // A comma means surname first: "Doe, Jane" gives surname Doe and first name Jane. With several
    // commas, the text between the first and the last is dropped.
    if (const auto comma = s.find(','); comma != std::string_view::npos) {
        n.surname = std::string(s.substr(0, comma));
        n.firstName = TrimWhite(s.substr(s.rfind(',') + 1));
    } else if (const auto blank = s.find(' '); blank != std::string_view::npos) {
        // Without a comma the first word is the first name and the last the surname: "Jane Mary
        // Doe" searches for Jane and Doe, and Mary is dropped. A single word is taken as the
        // surname.
        n.firstName = std::string(s.substr(0, blank));
        n.surname = std::string(s.substr(s.rfind(' ') + 1));
    } else {
        n.surname = std::string(s);
    }
    return n;
}

void ESConnect::SearchPat(std::string_view searchStr) {
    if (bAlreadyCallingEService) return;
    const SearchName n = SplitSearchText(searchStr);
    bAlreadyCallingEService = true;
    // offset tells the relay where the page starts. It is only read here, so whoever wants the
    // next page must advance it before calling.
    SendCommand("searchpat?sessionId=" + QueryEncode(sessionID) + "&patname=" + QueryEncode(n.surname) +
                    "&patvorname=" + QueryEncode(n.firstName) + "&maxcount=" +
                    std::to_string(Global::searchMaxCount) + "&offset=" + std::to_string(offset),
                &ESConnect::ReadSearchPatsResponse);
}

void ESConnect::ReadSearchPatsResponse(const HttpResponse& r) {
    const auto answer = DecryptResponse(r);
    errMsg = HandleErrors(answer, "Readsearchpatsresponse");
    ReadPatientSearchResults(answer);
    bAlreadyCallingEService = false;
}

void ESConnect::ReadPatientSearchResults(const std::optional<Json>& jsonResponse) {
    if (!jsonResponse) return;
    errMsg = HandleErrors(jsonResponse, "Readpationsearchresults");
    if (!errMsg.empty() || !jsonResponse->contains("result")) return;
    const Json& result = (*jsonResponse)["result"];
    // Read the whole page first: an entry of the wrong shape adds nothing of the page.
    std::vector<PatData> page;
    for (const Json& p : result) {
        // Throws for a missing field, and get throws for one that is not a string. Either way POST
        // marks the answer as malformed and patients stays as it was.
        const auto text = [&](const char* name) -> std::string {
            if (!p.is_object() || !p.contains(name))
                throw std::out_of_range(std::string("result entry lacks ") + name);
            return p[name].get<std::string>();
        };
        page.emplace_back(text("patname"), text("patvorname"), text("gebdatum"), text("patnr"));
    }
    // Appends, so successive pages build one list; a new search needs the list emptied beforehand,
    // as Reset does.
    patients.insert(patients.end(), page.begin(), page.end());
}

void ESConnect::GetPatBefundData(int iPatId) {
    if (bAlreadyCallingEService) return;
    currPatId = iPatId;
    photoError.clear();
    photoAfterSwitch.reset();
    bAlreadyCallingEService = true;
    const std::string id = std::to_string(iPatId);
    RequestPhoto(iPatId);
    if (!bAlreadyCallingEService) return; // the first envelope could not be built
    SendCommand("getpatbefunddata?sessionId=" + QueryEncode(sessionID) + "&patnr=" + id,
                &ESConnect::ReadGetPatIdResponse);
}

void ESConnect::RequestPhoto(int iPatId) {
    photoInFlight_ = true;
    SendCommand("getpatfoto?sessionId=" + QueryEncode(sessionID) + "&patnr=" + std::to_string(iPatId) +
                    "&maxwidth=" + std::to_string(Global::iPatImgWidth) +
                    "&maxheight=" + std::to_string(Global::iPatImgHeight),
                &ESConnect::ReadGetPatFotoResponse);
}

void ESConnect::ReadGetPatFotoResponse(const HttpResponse& r) {
    photoInFlight_ = false;
    const auto answer = DecryptResponse(r);
    // The photo's outcome is its own: a photo that cannot be shown leaves the findings' message and
    // flag as the findings' answer set them or will set them (the patient opens without the photo).
    const std::string msgBefore = errMsg;
    const bool flagBefore = bErrorsOccurred;
    if (const std::string refused = HandleErrors(answer, "Readgetpatfotoresponse"); !refused.empty()) {
        photoError = refused;
        if (answer) { // a missing answer reset the link: that is everyone's outcome
            errMsg = msgBefore;
            bErrorsOccurred = flagBefore;
        }
    } else {
        std::string why;
        std::shared_ptr<engine::Texture2D> tex;
        const auto it = answer->find("foto");
        if (it == answer->end() || !it->is_string()) {
            why = "answer has no photo";
        } else if (const auto bytes = Base64::Decode(StripQuotes(it->get<std::string>())); !bytes) {
            why = "photo is not Base64";
        } else {
            tex = engine::DecodeImage(*bytes, &why, kMaxPhotoSide);
        }
        if (tex) {
            tex->name = "patImg";
            tex->Apply(false);
            TransferParams::patImg = std::move(tex);
        } else {
            LogError("patient photo unusable: " + why);
            photoError = why;
        }
    }
    bAlreadyCallingEService = false;
}

void ESConnect::ReadGetPatIdResponse(const HttpResponse& r) {
    const auto answer = DecryptResponse(r);
    errMsg = HandleErrors(answer, "Readgetpatidresponse");
    if (errMsg.empty()) ReadPatientBefund(answer);
    bAlreadyCallingEService = false;
}

void ESConnect::ReadPatientBefund(const std::optional<Json>& jsonResponse) {
    if (!jsonResponse) return;
    errMsg = HandleErrors(jsonResponse, "Readpatientbefund");
    if (!errMsg.empty()) return;
    const Json& a = *jsonResponse;
    // Read everything before writing anything: a malformed answer leaves the hand-over untouched.
    const std::string p = std::string("6|") + (TextField(a, "sex") == "m" ? "0" : "1") + "||";
    std::string d1 = p + TextField(a, "data1"), d2 = p + TextField(a, "data2"),
                d3 = p + TextField(a, "data3");
    std::string title = TextField(a, "patvorname") + " " + TextField(a, "patname") + ", *" +
                        TextField(a, "gebdatum") + ", #" + std::to_string(currPatId);
    // The photo's answer came first and is already held, or it follows: in the head scene the view
    // shows it when it arrives; a first switch into 3D replaces this scene and ends its request, so the
    // next link asks again. The 3D screen's controller shares the link's object in the head scene;
    // elsewhere there is none.
    if (photoInFlight_ && !Global::bIn3DScene) photoAfterSwitch = currPatId;
    TransferParams::HandOverTo3D(
        {std::move(d1), std::move(d2), std::move(d3), std::move(title), TransferParams::patImg, true},
        GetComponent<DentureControl>());
}

} // namespace sarnevo

// The link to the practice server through the maker's cloud relay: participant record and session key,
// session, login and the patient commands, each an encrypted command in an envelope POSTed to the relay.
// The link's conversation state is shared by the whole app; the search page polls the busy and error
// flags in each GUI pass. HTTP exchanges run on worker threads; everything here runs on the main thread.
//
//   Contents: shared state · settings · component · session · patient commands · transport and
//   envelope · readers
#pragma once

#include "engine/core/Component.h"
#include "practice/Crypto.h"
#include "practice/HttpTransfer.h"
#include "practice/PatData.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The relay installations' host names ("host" or "host:port"); settings of the build.
#ifndef SARNEVO_RELAY_HOST_PRODUCTION
#define SARNEVO_RELAY_HOST_PRODUCTION "vesmira.kaltero.de"
#endif
#ifndef SARNEVO_RELAY_HOST_DEVELOPMENT
#define SARNEVO_RELAY_HOST_DEVELOPMENT "vesmira-dev.kaltero.de"
#endif
#ifndef SARNEVO_RELAY_HOST_DEMO
#define SARNEVO_RELAY_HOST_DEMO "vesmira-demo.kaltero.de"
#endif
#ifndef SARNEVO_RELAY_HOST_TEST
#define SARNEVO_RELAY_HOST_TEST "vesmira-test.kaltero.de"
#endif
// Client-side time limits of one exchange: a dead relay ends in the no-response path.
#ifndef SARNEVO_RELAY_CONNECT_TIMEOUT_MS
#define SARNEVO_RELAY_CONNECT_TIMEOUT_MS 10000
#endif
#ifndef SARNEVO_RELAY_TOTAL_TIMEOUT_MS
#define SARNEVO_RELAY_TOTAL_TIMEOUT_MS 30000
#endif

namespace sarnevo {

using Json = nlohmann::json;

enum class RelayInstallation { Production, Development, Demo, Test };

class ESConnect : public engine::Component {
public:
    using CallReadResponse = std::function<void(ESConnect&, const HttpResponse&)>;

    // --- shared state ---
    inline static std::string kalteroUid;
    inline static SecureBytes sessionKey;
    inline static PKeyPtr keyTemp;
    inline static std::string sessionID;
    inline static bool bLoginOK = false;
    inline static bool bAlreadyCallingEService = false;
    inline static std::shared_ptr<const TrustAnchors> x509Collection;
    inline static int offset = 0;
    inline static std::string errMsg;
    inline static bool bErrorsOccurred = false;
    inline static std::vector<PatData> patients;
    inline static std::map<std::string, std::string> connectErrors;
    // The transport cause of the last request that ended without a response ("could not connect: ..."),
    // for support next to errMsg; empty otherwise.
    inline static std::string transportError;
    // One plain line under errMsg saying why a request got no response ("No connection to the relay:
    // connection refused"), already localised; empty otherwise.
    inline static std::string errCause;
    // Why the last patient's photo could not be shown (for the log and the support check); it does not
    // touch errMsg or the error flag, which belong to the findings.
    inline static std::string photoError;
    // A patient whose photo was still on its way when the findings switched into 3D for the first time
    // (the scene change ends the request): the head scene's link asks for it again.
    inline static std::optional<int> photoAfterSwitch;
    // Written by the worker during a handshake, read here only after that exchange is done.
    inline static std::atomic<SSLCheckState> sslCheckState{SSLCheckState::NOT_FINISHED};

    // --- per link ---
    Crypto crypto;
    std::string kalteroServer = "https://" + RelayHost(RelayInstallation::Production);
    int currPatId = 0;

    static constexpr const char* sURLGetParticipant = "Security/ParticipantService/getParticipant";
    static constexpr const char* sURLSendCommand = "Messaging/DirectConnectionService/sendRequest";

    // --- settings ---
    // The host of an installation: the preference override, else the build's default.
    static std::string RelayHost(RelayInstallation installation);
    static const char* InstallationName(RelayInstallation installation);
    // Which installation a relay number chooses (numbers of 2 characters or fewer choose none).
    static std::optional<RelayInstallation> InstallationFor(std::string_view relayNumber);
    inline static long connectTimeoutMs = SARNEVO_RELAY_CONNECT_TIMEOUT_MS;
    inline static long totalTimeoutMs = SARNEVO_RELAY_TOTAL_TIMEOUT_MS;

    // --- component ---
    void Start() override;
    // Requests still in flight die with the component and are cancelled; their readers never clear the
    // busy flag.
    void OnDestroy() override;

    // --- session ---
    void GetKalteroServer();
    // Also cancels the requests in flight: their answers are never read.
    static void Reset();
    static bool GetLoggedIn() { return bLoginOK; }
    static bool QorvelLoginOK() { return bLoginOK; }
    static bool QorvelSessionOK() { return !sessionID.empty(); }
    static bool EServiceSessionOK() { return !kalteroUid.empty(); }
    static const std::string& GetSessionID() { return sessionID; }
    void GetKalteroUID(const std::string& kalteroVesmiraId);
    void StartSession(const std::string& kalteroVesmiraId);
    // The password is used for this one command text and not kept.
    void DoLogin(std::string_view loginName, std::string_view pw);

    // --- patient commands ---
    void SearchPat(std::string_view searchStr);
    void GetPatBefundData(int iPatId);
    // How a search text splits into surname and first name.
    struct SearchName {
        std::string surname, firstName;
    };
    static SearchName SplitSearchText(std::string_view searchStr);

    // --- transport and envelope ---
    engine::Routine POST(std::string url, std::string b, CallReadResponse callReadResponse);
    Bytes GetEncrpytedJSONCommand(std::string_view data);
    std::optional<Json> DecryptResponse(const HttpResponse& r);
    static std::string HandleErrors(const std::optional<Json>& obj, std::string_view problemcaller);
    // The connection rules of one request to url (host rewrite, trust anchors, limits).
    static HttpRequest MakeRequest(std::string url, std::string body, bool form);
    static std::string ParticipantBody(std::string_view relayNumber);
    // A message text of the current language; the key itself (logged) when the tables lack it.
    static std::string Msg(std::string_view key);
    // The user's line for a request that ended without a response.
    static std::string CauseLine(const TransferError& failure);

    // --- readers ---
    void ReadGetParticipant(const HttpResponse& r);
    void ReadGetStartSessionResponse(const HttpResponse& r);
    void ReadGetLoginResponse(const HttpResponse& r);
    void ReadSearchPatsResponse(const HttpResponse& r);
    void ReadPatientSearchResults(const std::optional<Json>& jsonResponse);
    void ReadGetPatFotoResponse(const HttpResponse& r);
    void ReadGetPatIdResponse(const HttpResponse& r);
    void ReadPatientBefund(const std::optional<Json>& jsonResponse);

    // Largest photo side we decode; bigger images are refused before their pixels are read.
    static constexpr int kMaxPhotoSide = 4096;

private:
    // Base64 of the DER SubjectPublicKeyInfo of keyTemp's public half.
    static const std::string& EphemeralKeyBase64();
    void Send(const char* url, std::string body, CallReadResponse reader);
    void SendCommand(std::string_view commandText, CallReadResponse reader);
    void RequestPhoto(int iPatId);
    // Once a session key exists: no core dumps, no attaching by other processes of the user.
    static void KeepSecretsFromDumps();
    bool photoInFlight_ = false; // this link's photo request has not been read yet
    static void LoadTrustAnchors();
    // Requests in flight, so that a reset can cancel them (the routines own them).
    static std::shared_ptr<HttpTransfer> Track(std::shared_ptr<HttpTransfer> transfer);
    static void CancelInFlight();
    inline static std::vector<std::weak_ptr<HttpTransfer>> inFlight;
    static void MarkMalformed(std::string_view what);
};

} // namespace sarnevo

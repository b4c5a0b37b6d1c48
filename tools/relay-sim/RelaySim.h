// A stand-in for the maker's cloud relay and the practice server behind it: HTTPS on loopback with a
// throwaway CA made at start, speaking the relay's participant and send-command endpoints, the
// envelope, the practice-server commands and their answers, the authentication hand-off, cookies and
// gzip. Fault switches let tests provoke what a real relay does on a bad day.
#pragma once

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace relaysim {

enum class CertificateMode {
    Valid,            // signed by the CA the sim exports
    UnknownAuthority, // signed by a CA nobody trusts
    WrongHostName,    // signed by the exported CA, for another host name
};

enum class PhotoMode { Normal, NotAnImage, TooLarge, NotBase64 };

// Relay error objects the sim can put in place of an answer.
enum class RelayError { None, ParticipantNotFound, PushTimeout, OtherWithMessage, OtherWithoutMessage };

struct Options {
    std::string bindAddress = "127.0.0.1";
    int port = 0;                       // 0 picks a free port
    std::string dataFile;               // demo practice data (content/relaysim/practice.json)
    std::vector<std::string> hostNames; // DNS names in the certificate besides localhost and 127.0.0.1
    CertificateMode certificate = CertificateMode::Valid;
    int sessionTtlSeconds = 3600;
    bool legacyTlsOnly = false; // speak TLS 1.1 and nothing newer (a relay a client must refuse)
    // When set: speak TLS 1.2 only, with just these suites (an OpenSSL cipher list), for relays whose
    // suites a client must refuse ("AES128-SHA": static RSA key exchange, no forward secrecy). The
    // server's key is then RSA, so that RSA suites of either kind can be served.
    std::string tls12Ciphers;
};

// Switches that tests flip while the sim runs; each applies to the requests that follow.
struct Faults {
    std::atomic<int> delayMs{0};              // every answer waits this long
    std::atomic<bool> dropConnection{false};  // close the connection without an answer
    std::atomic<bool> http500{false};         // HTTP 500 with a plain-text body
    std::atomic<bool> malformedBody{false};   // answers that do not open (not Base64 / broken JSON)
    std::atomic<bool> authRequired{false};    // one-shot: the next request gets the hand-off header
    std::atomic<bool> insecureHandoff{false}; // the hand-off names an http:// address
    std::atomic<int> nextCommandError{-1};    // one-shot: the next command answers {"error": n}
    std::atomic<RelayError> relayError{RelayError::None}; // one-shot relay error object on a command
    std::atomic<PhotoMode> photo{PhotoMode::Normal};
    std::atomic<bool> expireSessions{false}; // every session counts as timed out
    std::atomic<int> photoDelayMs{0};        // photo answers wait this long (findings come first)
    std::atomic<int> redirect{0};            // one-shot: 1 = 307 to the same https URL, 2 = 307 to http://
};

// What the last requests carried, for tests.
struct Observed {
    int requests = 0;
    int formPosts = 0;
    int connections = 0;       // TCP connections the requests came on
    std::set<int> clientPorts; // of those connections
    std::string host, sni, cookie, acceptEncoding, contentType, accept, userAgent;
    std::string lastCommand;           // decrypted command text of the last command
    std::vector<std::string> commands; // every decrypted command text, in order
    std::string lastForm;              // body of the last hand-off form
    std::string lastEnvelope;          // body of the last send-command request
    bool lastAnswerGzip = false;
};

struct DemoAccount {
    std::string relayNumber, user, password;
};

// The fault switches by name, for the relay-sim command line and for tests outside the process:
//   delay=DURATION          every answer waits (35s, 1500ms; a bare number is milliseconds)
//   photo-delay=DURATION    photo answers wait
//   drop                    connections are closed without an answer
//   http500                 HTTP 500 with a plain-text body
//   malformed               answers that do not open (broken JSON, not Base64)
//   auth-required           the first request gets the authentication hand-off
//   insecure-handoff        the hand-off names an http:// address (with auth-required)
//   command-error=N         the first command answers {"error": N}
//   relay-error=KIND        the first command gets a relay error object: participant-not-found,
//                           push-timeout, other, other-silent
//   photo=KIND              not-an-image, too-large, not-base64
//   expire-sessions         every session counts as timed out
//   redirect=same|http      the first request is answered with 307 to https://… or to http://…
//   certificate=KIND        unknown-authority, wrong-host (decided at start)
// Returns false with error set for an unknown name or value; options get the start-up switches.
bool SetFault(std::string_view spec, Options& options, Faults& faults, std::string* error);
// One line per switch name, for usage texts.
const std::vector<std::string>& FaultNames();

// The PNG the stand-in sends as a patient's photo: a neutral portrait silhouette of w x h pixels in
// calm colours that depend on the patient number.
std::string PortraitPng(int w, int h, int patientNumber);

class RelaySim {
public:
    explicit RelaySim(Options options);
    ~RelaySim();
    RelaySim(const RelaySim&) = delete;
    RelaySim& operator=(const RelaySim&) = delete;

    // Loads the data, makes the CA and keys, binds and serves on a thread of its own.
    bool Start(std::string* error = nullptr);
    void Stop();

    int port() const;
    // The CA certificate in PEM, and the file it was written to.
    const std::string& caPem() const;
    const std::string& caPath() const;
    DemoAccount demo() const;
    // The Base64 SubjectPublicKeyInfo the relay publishes for a practice ("" when unknown).
    std::string PublicKeyOf(const std::string& relayNumber) const;

    Observed observed() const;
    void ClearObserved();
    Faults faults;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace relaysim

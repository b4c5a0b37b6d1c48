// libFuzzer target: any text as the answer of the practice server, read by the relay link's own
// readers as they read a relay answer: encrypted with the session key and handed to the readers of
// the session commands (open a session, log in) and of the patient commands (search, photo,
// findings); the same text, unencrypted, as a participant record. A reader may refuse an answer
// (the link's request routine catches what it throws and marks the answer malformed); it must never
// crash, and it must leave the busy flag clear.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/Base64.h"
#include "practice/ESConnect.h"
#include "viewer/TransferParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {
sarnevo::ESConnect* gLink = nullptr;

using Reader = void (sarnevo::ESConnect::*)(const sarnevo::HttpResponse&);

// As the request routine calls a reader.
void Read(Reader reader, const std::string& body) {
    sarnevo::HttpResponse r;
    r.status = 200;
    r.body = body;
    sarnevo::ESConnect::bAlreadyCallingEService = true;
    try {
        (gLink->*reader)(r);
    } catch (const std::exception&) {
        sarnevo::ESConnect::bAlreadyCallingEService = false; // the routine's catch does the same
    }
    if (sarnevo::ESConnect::bAlreadyCallingEService) {
        std::fprintf(stderr, "fuzz_practice_answers: a reader left the busy flag set\n");
        std::abort();
    }
}

// A logged-in link as a patient command finds it.
void LoggedIn() {
    using sarnevo::ESConnect;
    ESConnect::Reset();
    ESConnect::kalteroUid = "participant";
    ESConnect::sessionID = "session";
    ESConnect::bLoginOK = true;
    sarnevo::TransferParams::Clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::SetEcho(false);
    // A store that is never written: a successful login would otherwise save the preferences.
    engine::PlayerPrefs::SetPath("/proc/self/status");
    engine::SceneManager::CreateEmptyScene("practice-answers");
    gLink = engine::GameObject::Create("PatSearch")->AddComponent<sarnevo::ESConnect>();
    sarnevo::ESConnect::sessionKey.assign(32, 0x5a);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using sarnevo::ESConnect;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const sarnevo::Bytes sealed = gLink->crypto.EncryptWithAES(text, ESConnect::sessionKey);
    const std::string answer = "\"" + sarnevo::Base64::Encode(sealed) + "\"";

    LoggedIn();
    Read(&ESConnect::ReadGetParticipant, text);
    ESConnect::sessionKey.assign(32, 0x5a); // a participant record may bring a key of its own
    LoggedIn();
    Read(&ESConnect::ReadGetStartSessionResponse, answer);
    LoggedIn();
    Read(&ESConnect::ReadGetLoginResponse, answer);
    LoggedIn();
    Read(&ESConnect::ReadSearchPatsResponse, answer);
    LoggedIn();
    Read(&ESConnect::ReadGetPatFotoResponse, answer);
    LoggedIn();
    Read(&ESConnect::ReadGetPatIdResponse, answer);
    // The relay's own error object comes unencrypted in place of any answer.
    if (size > 0 && data[0] == '{') {
        LoggedIn();
        Read(&ESConnect::ReadSearchPatsResponse, text);
    }
    return 0;
}

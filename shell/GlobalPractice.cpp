// Global: the practice link's stored preferences and the switch between the 2D pages and the 3D screen.
#include "shell/Global.h"

#include "engine/core/Scene.h"
#include "engine/platform/PlayerPrefs.h"

namespace sarnevo {

namespace {
constexpr const char* kKalteroVesmiraID = "kalterovesmiraid";
constexpr const char* kShowQorvelConnect = "showQorvelConnect";
constexpr const char* kQorvelOk = "qorvelok";
constexpr const char* kRelayTrustAnchor = "relayTrustAnchor";

// Written through at once: a setting the user saved must survive a crash of the app.
void Store(std::string_view key, std::string_view value) {
    engine::PlayerPrefs::SetString(key, value);
    engine::PlayerPrefs::Save();
}

std::string RelayHostKey(std::string_view installation) {
    return "relayHost." + std::string(installation);
}
} // namespace

std::string Global::GetKalteroVesmiraID() {
    return engine::PlayerPrefs::GetString(kKalteroVesmiraID, "");
}
void Global::SetKalteroVesmiraID(const std::string& id) {
    Store(kKalteroVesmiraID, id);
}

bool Global::GetShowQorvelConnect() {
    return engine::PlayerPrefs::GetString(kShowQorvelConnect, "") == "1";
}
void Global::SetShowQorvelConnect(bool bShow) {
    Store(kShowQorvelConnect, bShow ? "1" : "0");
}

bool Global::GetQorvelLoginOk() {
    return engine::PlayerPrefs::GetString(kQorvelOk, "") == "1";
}
void Global::SetQorvelLoginOk() {
    Store(kQorvelOk, "1");
}

std::string Global::GetRelayHost(std::string_view installation) {
    return engine::PlayerPrefs::GetString(RelayHostKey(installation), "");
}
void Global::SetRelayHost(std::string_view installation, const std::string& hostAndPort) {
    Store(RelayHostKey(installation), hostAndPort);
}

std::string Global::GetRelayTrustAnchor() {
    return engine::PlayerPrefs::GetString(kRelayTrustAnchor, "");
}
void Global::SetRelayTrustAnchor(const std::string& pemFile) {
    Store(kRelayTrustAnchor, pemFile);
}

void Global::Load3DHead(DentureControl* /*dc*/) {
    b3dMode = true;
    // Once the head scene is loaded the app stays in it; the 3D screen controller there picks up
    // TransferParams when it starts.
    const engine::Scene* active = engine::SceneManager::GetActiveScene();
    if (!active || active->name() != LvlHead) engine::SceneManager::LoadScene(LvlHead);
}

void Global::SetOff3DMode() {
    bBackTo2D = true;
    b3dMode = false;
}

} // namespace sarnevo

// The practice link's stored preferences, declared with Global, where every screen reaches them: the
// main screen and the toolbar read them as well as the link's pages.
#include "shell/Global.h"

#include "engine/platform/PlayerPrefs.h"

namespace sarnevo {

namespace {
constexpr const char* kKalteroVesmiraID = "kalterovesmiraid";
constexpr const char* kShowQorvelConnect = "showQorvelConnect";
constexpr const char* kQorvelOk = "qorvelok";
constexpr const char* kRelayTrustAnchor = "relayTrustAnchor";

// Written through at once: a setting the user saved must survive a crash of the app.
bool Store(std::string_view key, std::string_view value) {
    engine::PlayerPrefs::SetString(key, value);
    return engine::PlayerPrefs::Save();
}

std::string RelayHostKey(std::string_view installation) {
    return "relayHost." + std::string(installation);
}
} // namespace

std::string Global::GetKalteroVesmiraID() {
    return engine::PlayerPrefs::GetString(kKalteroVesmiraID, "");
}
bool Global::SetKalteroVesmiraID(const std::string& id) {
    return Store(kKalteroVesmiraID, id);
}

bool Global::GetShowQorvelConnect() {
    return engine::PlayerPrefs::GetString(kShowQorvelConnect, "") == "1";
}
bool Global::SetShowQorvelConnect(bool bShow) {
    return Store(kShowQorvelConnect, bShow ? "1" : "0");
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

} // namespace sarnevo

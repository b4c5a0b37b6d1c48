// The handout in a page: not made yet. The page and its PNG are drawn with cairo and pango, which the
// browser build does not carry; the 3D screen's button says so instead of writing nothing silently.
#include "viewer/HandoutMaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "viewer/ToothWords.h"

#include <algorithm>

namespace sarnevo {

namespace {
constexpr float kMessageSeconds = 8;
}

namespace handout {
std::array<std::string, 3> PlanCaptions() {
    const Words w = AppWords();
    return {w("handoutFindings"), w("handoutPlan"), w("handoutAlternative")};
}

// The settings page keeps the practice's header in the page too, for when the handout comes.
Practice PracticeFromPreferences() {
    return {engine::PlayerPrefs::GetString(kPracticeNameKey),
            engine::PlayerPrefs::GetString(kPracticeAddressKey),
            engine::PlayerPrefs::GetString(kPracticePhoneKey)};
}
} // namespace handout

HandoutMaker* HandoutMaker::On(engine::GameObject& go) {
    if (auto* m = go.GetComponent<HandoutMaker>()) return m;
    return go.AddComponent<HandoutMaker>();
}

void HandoutMaker::Finish(Failure f, std::string why) {
    failure_ = f;
    error_ = std::move(why);
    state_ = f == Failure::None ? State::Done : State::Failed;
    engine::Log::Warning("handout: " + error_);
    if (!bShowMessages) return;
    sMessage = engine::Application::systemLanguage() == "de"
                   ? "Die Patienteninfo gibt es im Browser noch nicht."
                   : "The handout is not available in the browser yet.";
    msgAlpha = 1;
}

bool HandoutMaker::Begin(Request r) {
    request_ = std::move(r);
    Finish(Failure::Write, "the browser build makes no handout yet");
    return false;
}

bool HandoutMaker::BeginInFolder(Request r, const std::filesystem::path&, const std::tm&) {
    return Begin(std::move(r));
}

bool HandoutMaker::MakeForScreen(const ScreenState&) {
    bShowMessages = true;
    return Begin({});
}

void HandoutMaker::Update() {
    if (msgAlpha > 0) msgAlpha = std::max(0.0f, msgAlpha - engine::Time::deltaTime() / kMessageSeconds);
}

void HandoutMaker::LateUpdate() {}

void HandoutMaker::OnGUI() {
    if (!bShowMessages || msgAlpha <= 0 || sMessage.empty() || !Global::b3dMode) return;
    GUISizer::BeginGUI();
    engine::GUIStyle st = engine::GUI::CurrentSkin().box;
    st.wordWrap = true;
    st.alignment = engine::TextAnchor::MiddleCenter;
    const engine::Color keep = engine::GUI::color;
    engine::GUI::color.a = msgAlpha;
    const float w = std::min(900.0f, Global::fWidth - 240);
    engine::GUI::Label(engine::Rect((Global::fWidth - w) / 2, Global::fHeight - 110, w, 50), sMessage, st);
    engine::GUI::color = keep;
    GUISizer::EndGUI();
}

} // namespace sarnevo

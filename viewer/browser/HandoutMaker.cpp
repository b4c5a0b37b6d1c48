// The handout in a page: the picture of the view on screen as a PNG download. The printed page is drawn
// with cairo and pango, which the browser build does not carry, so a page gives no PDF yet.
#include "viewer/HandoutMaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/Offscreen.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "viewer/ToothWords.h"
#include "viewer/TransferParams.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace sarnevo {

namespace {
// The time a message takes to fade from full to nothing; Update divides by it.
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

// An object gets at most one maker through here, so repeated calls share the same state and
// message.
HandoutMaker* HandoutMaker::On(engine::GameObject& go) {
    if (auto* m = go.GetComponent<HandoutMaker>()) return m;
    return go.AddComponent<HandoutMaker>();
}

namespace {
std::string Localised(std::string_view key, std::string_view fallback) {
    // A failed lookup must not cost the user the message, so any standard exception leads to the
    // English fallback.
    try {
        return Global::GetLMStr(key);
    } catch (const std::exception&) {
        return std::string(fallback);
    }
}

// "Sarnevo 3D 2027-01-03 0915 Title.png", with only the title's letters, digits, spaces and dashes.
std::string DownloadName(const std::string& title) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M", &local);
    std::string clean;
    // The unsigned type matters, as isalnum is undefined for negative values. Bytes from 0x80 up
    // are kept so that umlauts in UTF-8 survive, while slashes, dots and colons go: "A/B: Plan."
    // becomes "AB Plan".
    for (unsigned char c : title)
        if (std::isalnum(c) || c == ' ' || c == '-' || c >= 0x80) clean += static_cast<char>(c);
    // A title of nothing but spaces ends up empty here and then adds nothing to the name.
    while (!clean.empty() && clean.back() == ' ')
        clean.pop_back();
    return std::string("Sarnevo 3D ") + stamp + (clean.empty() ? "" : " " + clean.substr(0, 60)) + ".png";
}
} // namespace

// Ends an attempt, good or bad: it sets the state and, if messages are on, starts one at full
// opacity. written_ must be filled before a success is reported, as its first entry is named in
// the message. The reason for a failure goes to error_ and the log; the screen shows one general
// text.
void HandoutMaker::Finish(Failure f, std::string why) {
    failure_ = f;
    error_ = std::move(why);
    state_ = f == Failure::None ? State::Done : State::Failed;
    if (f != Failure::None) engine::Log::Warning("handout: " + error_);
    if (!bShowMessages) return;
    if (f == Failure::None) {
        const std::string name = written_.empty() ? std::string() : written_.front().filename().string();
        sMessage = Localised("handoutSaved", "Handout saved:") + " " + name;
    } else {
        sMessage = Localised("handoutWriteFailed", "No handout: the file could not be written.");
    }
    msgAlpha = 1;
}

// Keeps the request but fails at once, so a caller must not wait for a result after false.
bool HandoutMaker::Begin(Request r) {
    request_ = std::move(r);
    Finish(Failure::Write, "a page makes only the picture of the screen");
    return false;
}

// Folder and time are not used; it fails the same way as Begin.
bool HandoutMaker::BeginInFolder(Request r, const std::filesystem::path&, const std::tm&) {
    return Begin(std::move(r));
}

bool HandoutMaker::MakeForScreen(const ScreenState&) {
    // Set before the first possible Finish, so that early failures are shown too.
    bShowMessages = true;
    written_.clear();
    std::string why;
    engine::Image picture =
        engine::Offscreen::Render(engine::Screen::width(), engine::Screen::height(), &why);
    if (picture.pixels.empty()) {
        Finish(Failure::Render, "the view could not be drawn: " + why);
        return false;
    }
    // The picture is made fully opaque, or pixels drawn with a lower alpha would let the
    // background of an image viewer show through.
    for (auto& p : picture.pixels)
        p.a = 255;
    const std::string file = "/tmp/handout.png";
    if (!picture.SavePNG(file, &why)) {
        Finish(Failure::Write, why);
        return false;
    }
    const std::string name = DownloadName(TransferParams::paramWindowTitle);
    const bool offered = engine::Application::OfferFile(file, name);
    // The temporary file is removed whether or not the offer worked, so OfferFile must be done
    // with it on return. The error code overload keeps a failed removal from throwing.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    if (!offered) {
        Finish(Failure::Write, "the page could not offer the picture as a download");
        return false;
    }
    screenPicture_ = std::move(picture);
    // This is the download's name and not a path that can be opened; Finish reads it for the
    // message.
    written_.push_back(name);
    Finish(Failure::None, "");
    return true;
}

void HandoutMaker::Update() {
    // At 0.016 s a frame the opacity drops by 0.002; the floor of 0 ends the message in OnGUI.
    if (msgAlpha > 0) msgAlpha = std::max(0.0f, msgAlpha - engine::Time::deltaTime() / kMessageSeconds);
}

void HandoutMaker::LateUpdate() {}

void HandoutMaker::OnGUI() {
    // All reasons not to draw are checked before BeginGUI, so it is always paired with EndGUI.
    if (!bShowMessages || msgAlpha <= 0 || sMessage.empty() || !Global::b3dMode) return;
    GUISizer::BeginGUI();
    // A copy, so that wrapping and centring do not change the skin's box for other users.
    engine::GUIStyle st = engine::GUI::CurrentSkin().box;
    st.wordWrap = true;
    st.alignment = engine::TextAnchor::MiddleCenter;
    const engine::Color keep = engine::GUI::color;
    engine::GUI::color.a = msgAlpha;
    // At least 120 stays free on either side: a width of 1000 gives a box of 760 starting at 120,
    // and from 1140 on it stays at 900.
    const float w = std::min(900.0f, Global::fWidth - 240);
    engine::GUI::Label(engine::Rect((Global::fWidth - w) / 2, Global::fHeight - 110, w, 50), sMessage, st);
    // The colour is shared by the whole GUI; left faded, it would dim whatever is drawn next.
    engine::GUI::color = keep;
    GUISizer::EndGUI();
}

} // namespace sarnevo

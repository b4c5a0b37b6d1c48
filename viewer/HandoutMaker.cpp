#include "viewer/HandoutMaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/OverlayImage.h"
#include "gallery/Data.h"
#include "gallery/Img.h"
#include "scene/Definitions.h"
#include "scene/FindingsCheck.h"
#include "scene/Interface.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "viewer/TransferParams.h"

#include <chrono>
#include <system_error>

namespace sarnevo {

namespace {
// Frames a findings string may take to be applied; its routines normally end within a few.
constexpr int kMaxFramesPerString = 600;
constexpr float kMessageSeconds = 8;

std::string Localised(std::string_view key, std::string_view fallback) {
    try {
        return Global::GetLMStr(key);
    } catch (const std::exception&) {
        return std::string(fallback);
    }
}
} // namespace

HandoutMaker* HandoutMaker::On(engine::GameObject& go) {
    if (auto* m = go.GetComponent<HandoutMaker>()) return m;
    return go.AddComponent<HandoutMaker>();
}

void HandoutMaker::Finish(Failure f, std::string why) {
    failure_ = f;
    error_ = std::move(why);
    state_ = f == Failure::None ? State::Done : State::Failed;
    if (f != Failure::None) engine::Log::Error("handout: " + error_);
    if (!bShowMessages) return;
    if (f == Failure::None) {
        const std::string name = written_.empty() ? std::string() : written_.front().filename().string();
        sMessage = Localised("handoutSaved", "Handout saved:") + " " + name;
    } else if (f == Failure::Findings) {
        sMessage =
            Localised("handoutFindingsFailed", "No handout: a findings string is empty or cannot be read.");
    } else if (f == Failure::Folder) {
        sMessage = Localised("handoutFolderFailed", "No handout: the handout folder cannot be written.");
    } else {
        sMessage = Localised("handoutWriteFailed", "No handout: the file could not be written.");
    }
    msgAlpha = 1;
}

bool HandoutMaker::Begin(Request r) {
    if (busy()) {
        failure_ = Failure::Busy;
        error_ = "a handout is still being made";
        return false;
    }
    written_.clear();
    failedString_ = -1;
    failure_ = Failure::None;
    error_.clear();
    const int n = r.views <= 1 ? 1 : 3;
    r.views = n;
    for (int i = 0; i < n; ++i) {
        // A gallery image shows one string: the one on screen (or the first when none is yet).
        const int s = n == 1 ? (r.shown >= 0 ? r.shown : 0) : i;
        const std::string& f = r.findings[static_cast<size_t>(s)];
        std::string why;
        if (f.empty()) {
            why = "findings string " + std::to_string(s + 1) + " is empty";
        } else if (const auto check = CheckFindings(f); !check.ok) {
            why = "findings string " + std::to_string(s + 1) + " stops at record " +
                  std::to_string(check.stopRecord) + ": " + check.reason;
        }
        if (!why.empty()) {
            failedString_ = s;
            Finish(Failure::Findings, why);
            return false;
        }
    }
    interface_ = engine::FindObjectOfType<Interface>();
    if (!interface_) {
        Finish(Failure::Render, "the scene has no scene model");
        return false;
    }
    request_ = std::move(r);
    state_ = State::Rendering;
    StartRoutine(Capture());
    return true;
}

bool HandoutMaker::BeginInFolder(Request r, const std::filesystem::path& folder, const std::tm& now) {
    if (busy()) return Begin(std::move(r));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        written_.clear();
        Finish(Failure::Folder, "cannot make the handout folder " + folder.string() +
                                    (ec ? ": " + ec.message() : ": not a folder"));
        return false;
    }
    r.pdfPath = handout::FreePath(folder, handout::FileName(now, r.page.title, "pdf"));
    r.pngPath = handout::FreePath(folder, r.pdfPath.stem().string() + ".png");
    return Begin(std::move(r));
}

namespace {
// The gallery image the 3D screen shows: the catalogue image whose findings and title the record
// carries (its title bar is the gallery's name, " - " and the image's title).
const Img* ShownImage() {
    for (const auto& [key, img] : Global::data().img) {
        if (!img.Param3D || TransferParams::param1 != "6|0||" + *img.Param3D) continue;
        std::string title;
        try {
            title = " - " + Global::GetLITitle(img.Text);
        } catch (const std::exception&) {
            continue;
        }
        const std::string& t = TransferParams::paramWindowTitle;
        if (t.size() >= title.size() && t.compare(t.size() - title.size(), title.size(), title) == 0)
            return &img;
    }
    return nullptr;
}
} // namespace

// The picture and the page side by side, on the worker: both or neither, since the picture alone is not
// the handout. Only what this handout wrote is taken back; a file that was there before stays.
std::string HandoutMaker::WriteBoth(handout::Page page, engine::Image png, std::filesystem::path pdfPath,
                                    std::filesystem::path pngPath) {
    auto pngDone = std::async(std::launch::async, [&]() -> std::string {
        std::string error;
        if (!pngPath.empty() && !handout::WritePng(png, pngPath, &error)) return error;
        return "";
    });
    std::string error;
    const bool pdfOk = pdfPath.empty() || handout::WritePdf(page, pdfPath, &error);
    const std::string pngError = pngDone.get();
    std::error_code ec;
    if (!pdfOk && pngError.empty() && !pngPath.empty()) std::filesystem::remove(pngPath, ec);
    if (pdfOk && !pngError.empty() && !pdfPath.empty()) std::filesystem::remove(pdfPath, ec);
    return error.empty() ? pngError : error;
}

bool HandoutMaker::MakeForScreen(const ScreenState& screen) {
    if (busy()) return false;
    Request r;
    r.findings = {TransferParams::param1, TransferParams::param2, TransferParams::param3};
    r.views = TransferParams::bPatMode ? 3 : 1;
    r.shown = TransferParams::bPatMode ? screen.shown : 0;
    r.headMode = screen.headMode;
    r.showRoots = screen.showRoots;
    r.labels = screen.labels;
    r.page.title = TransferParams::paramWindowTitle;
    r.page.paper = handout::PaperForLocale(engine::Application::paperLocale());
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string lang = engine::Application::systemLanguage();
    r.page.dateLine =
        handout::DateLine(local, lang == "de" || lang == "German", Global::GetLStr("handoutDate"));
    if (!TransferParams::bPatMode)
        if (const Img* img = ShownImage()) {
            r.page.captionTitle = Global::GetLITitle(img->Text);
            const std::string both = Global::GetLIStr(img->Text);
            r.page.captionText = both.substr(std::min(both.size(), r.page.captionTitle.size() + 3));
        }
    bShowMessages = true;
    return BeginInFolder(std::move(r), handout::Folder(), local);
}

std::vector<HandoutMaker::Pose> HandoutMaker::SaveCameras() const {
    std::vector<Pose> poses;
    for (engine::Camera* c : engine::Camera::allCameras())
        poses.push_back({c->transform()->position(), c->transform()->rotation(), c->fieldOfView});
    return poses;
}

void HandoutMaker::RestoreCameras(const std::vector<Pose>& poses) {
    const auto cams = engine::Camera::allCameras();
    for (size_t i = 0; i < cams.size() && i < poses.size(); ++i) {
        cams[i]->transform()->SetPosition(poses[i].position);
        cams[i]->transform()->SetRotation(poses[i].rotation);
        cams[i]->fieldOfView = poses[i].fov;
    }
}

void HandoutMaker::SetBusyIndicator(bool on) {
    if (auto* w = engine::GameObject::Find("warten"))
        if (auto* o = w->GetComponent<engine::OverlayImage>()) o->enabled = on;
}

engine::Routine HandoutMaker::Capture() {
    Request& r = request_;
    const int sw = r.screenWidth > 0 ? r.screenWidth : engine::Screen::width();
    const int sh = r.screenHeight > 0 ? r.screenHeight : engine::Screen::height();
    int pw = 0, ph = 0;
    handout::PrintPixels(r.page.paper, r.views, static_cast<double>(sw) / sh, pw, ph);
    // The view the others follow: the screen's as it stands, or, when nothing was shown yet, the one
    // the first string leaves (its camera and head mode).
    std::vector<Pose> poses;
    int headMode = r.headMode;
    if (r.shown >= 0) poses = SaveCameras();
    const bool wantPng = !r.pngPath.empty(), wantPdf = !r.pdfPath.empty();
    std::array<engine::Image, 3> views;
    std::string why;
    // One picture per frame: each costs a full render at its size.
    auto shoot = [&](int w, int h, engine::Image& out) {
        if (poses.empty()) poses = SaveCameras();
        if (headMode < 0) headMode = interface_->GetMode();
        RestoreCameras(poses);
        SetBusyIndicator(false);
        out = engine::Offscreen::Render(w, h, &why);
        return !out.empty();
    };
    auto settle = [&] {
        interface_->SetShowToothRoots(r.showRoots);
        if (headMode >= 0) interface_->SetMode(headMode);
    };

    if (r.shown < 0 && r.handOverMode >= 0) {
        interface_->SetParamsHead(r.handOverMode == BM_180Denture ? 90.0f : 0.0f, 0, 70, 0);
        interface_->SetMode(r.handOverMode);
    }
    screenPicture_ = {};
    const int first = r.views == 1 ? (r.shown >= 0 ? r.shown : 0) : 0;
    int applied = r.shown;
    // The PNG is the screen's view: the string showing, or the first when none was.
    const int onScreen = r.shown >= 0 ? r.shown : first;
    for (int i = 0; i < r.views; ++i) {
        const int s = r.views == 1 ? first : i;
        if (s != applied) {
            interface_->ShowBefund(s);
            applied = s;
            int frames = 0;
            while (interface_->runningRoutines() > 0 && frames++ < kMaxFramesPerString)
                co_await engine::NextFrame{};
            if (interface_->runningRoutines() > 0) {
                why = "findings string " + std::to_string(s + 1) + " did not finish";
                break;
            }
            settle();
            // Morphs started by the last commands switch their updaters off in the next frame; the
            // first string's camera focus glides in over the settling frames.
            for (int k = 0; k < (poses.empty() ? std::max(1, r.settleFrames) : 1); ++k)
                co_await engine::NextFrame{};
        }
        if (wantPng && s == onScreen && screenPicture_.empty()) {
            if (!shoot(sw, sh, screenPicture_)) break;
            co_await engine::NextFrame{};
        }
        if (wantPdf) {
            if (!shoot(pw, ph, views[static_cast<size_t>(i)])) break;
            co_await engine::NextFrame{};
        }
    }
    // Back to what the screen showed.
    if (r.shown >= 0 && applied != r.shown) {
        interface_->ShowBefund(r.shown);
        int frames = 0;
        while (interface_->runningRoutines() > 0 && frames++ < kMaxFramesPerString)
            co_await engine::NextFrame{};
        settle();
    }
    RestoreCameras(poses);
    SetBusyIndicator(false);
    if (!why.empty()) {
        Finish(Failure::Render, why);
        co_return;
    }

    handout::Page page = std::move(r.page);
    page.views.clear();
    for (int i = 0; i < r.views && wantPdf; ++i)
        page.views.push_back({r.views == 1 ? std::string() : r.labels[static_cast<size_t>(i)],
                              std::move(views[static_cast<size_t>(i)])});
    // Encoding and compressing take longer than a frame may: a worker does it from the copies.
    state_ = State::Writing;
    writer_ =
        std::async(std::launch::async, WriteBoth, std::move(page), screenPicture_, r.pdfPath, r.pngPath);
}

void HandoutMaker::Update() {
    if (state_ == State::Writing && writer_.valid() &&
        writer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        std::string why = writer_.get();
        if (why.empty()) {
            if (!request_.pdfPath.empty()) written_.push_back(request_.pdfPath);
            if (!request_.pngPath.empty()) written_.push_back(request_.pngPath);
            Finish(Failure::None, "");
        } else {
            Finish(Failure::Write, why);
        }
    }
    if (msgAlpha > 0) msgAlpha = std::max(0.0f, msgAlpha - engine::Time::deltaTime() / kMessageSeconds);
}

void HandoutMaker::LateUpdate() {
    // The scene model's rebuild hides the busy indicator when it ends; while the other plans are
    // being rendered the screen keeps it, so the dentist does not see the denture flicker.
    if (state_ == State::Rendering) SetBusyIndicator(true);
}

void HandoutMaker::OnGUI() {
    if (!bShowMessages || msgAlpha <= 0 || sMessage.empty() || !Global::b3dMode) return;
    GUISizer::BeginGUI();
    engine::GUIStyle st = engine::GUI::CurrentSkin().box;
    st.wordWrap = true;
    st.alignment = engine::TextAnchor::MiddleCenter;
    const engine::Color keep = engine::GUI::color;
    engine::GUI::color.a = msgAlpha;
    // Wide enough for a file name on one line, and clear of the patient's photo in the corner.
    const float w = std::min(900.0f, Global::fWidth - 240);
    engine::GUI::Label(engine::Rect((Global::fWidth - w) / 2, Global::fHeight - 110, w, 50), sMessage, st);
    engine::GUI::color = keep;
    GUISizer::EndGUI();
}

} // namespace sarnevo

#include "viewer/HandoutMaker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Offscreen.h"
#include "engine/render/OverlayImage.h"
#include "scene/Definitions.h"
#include "scene/FindingsCheck.h"
#include "scene/Interface.h"
#include "scene/ToothChart.h"
#include "shell/Data.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Img.h"
#include "viewer/ToothWords.h"
#include "viewer/TransferParams.h"

#include <glm/gtc/quaternion.hpp>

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

bool HandoutMaker::MakeForScreen(const ScreenState& screen) {
    if (busy()) return false;
    Request r;
    r.findings = {TransferParams::param1, TransferParams::param2, TransferParams::param3};
    r.views = TransferParams::bPatMode ? 3 : 1;
    r.shown = TransferParams::bPatMode ? screen.shown : 0;
    r.headMode = screen.headMode;
    r.showRoots = screen.showRoots;
    // The page names the plans in full, not by the selection box's short button texts.
    r.labels = handout::PlanCaptions();
    r.page.practice = handout::PracticeFromPreferences();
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

namespace handout {
std::array<std::string, 3> PlanCaptions() {
    const Words w = AppWords();
    return {w("handoutFindings"), w("handoutPlan"), w("handoutAlternative")};
}

Practice PracticeFromPreferences() {
    return {engine::PlayerPrefs::GetString(kPracticeNameKey),
            engine::PlayerPrefs::GetString(kPracticeAddressKey),
            engine::PlayerPrefs::GetString(kPracticePhoneKey)};
}
} // namespace handout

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

HandoutMaker::Framing HandoutMaker::Frame(const std::vector<int>& wanted, float aspect) const {
    Framing f;
    f.aspect = aspect;
    f.slots = wanted;
    std::vector<int> slots = wanted;
    if (slots.empty())
        for (int s = 0; s < 32; ++s)
            slots.push_back(s);
    // The teeth as drawn: the points of every enabled mesh below the tooth (the crown end of it: the
    // roots stay in the bone, out of the picture's concern), or the gap object of a missing one.
    std::vector<engine::Vector3> points;
    auto meshPoints = [](const engine::MeshRenderer& r, std::vector<engine::Vector3>& out) {
        const auto* mf = r.GetComponent<engine::MeshFilter>();
        if (!mf || !mf->mesh || mf->mesh->vertices.empty()) return;
        const engine::Matrix4x4 m = r.transform()->localToWorldMatrix();
        const auto& v = mf->mesh->vertices;
        const size_t step = std::max<size_t>(1, v.size() / 1500);
        for (size_t i = 0; i < v.size(); i += step)
            out.push_back(engine::Vector3(m * engine::Vector4(v[i], 1)));
    };
    engine::Vector3 archCentre(0), front(0);
    int teeth = 0;
    for (int s = 0; s < 32; ++s)
        if (engine::GameObject* go = interface_->goFDI[static_cast<size_t>(s)]) {
            archCentre += go->transform()->position();
            ++teeth;
        }
    if (teeth > 0) archCentre /= static_cast<float>(teeth);
    for (int s : slots) {
        engine::GameObject* go = interface_->goFDI[static_cast<size_t>(s)];
        if (!go) continue;
        std::vector<engine::Vector3> tooth;
        for (auto* r : go->GetComponentsInChildren<engine::MeshRenderer>())
            if (r->enabled && r->gameObject()->name().find("_ShowText") == std::string::npos)
                meshPoints(*r, tooth);
        if (tooth.empty())
            if (engine::GameObject* gap = engine::GameObject::Find(GetFDIForIndex(s) + "_Missing"))
                if (auto* r = gap->GetComponent<engine::MeshRenderer>()) meshPoints(*r, tooth);
        if (tooth.empty()) {
            const engine::Vector3 p = go->transform()->position();
            for (int i = 0; i < 8; ++i)
                tooth.push_back(p + 0.4f * engine::Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
        }
        float lo = 1e30f, hi = -1e30f;
        for (const auto& p : tooth)
            lo = std::min(lo, p.y), hi = std::max(hi, p.y);
        const float cut = s < 16 ? lo + 0.45f * (hi - lo) : hi - 0.45f * (hi - lo);
        for (const auto& p : tooth)
            if (s < 16 ? p.y <= cut : p.y >= cut) points.push_back(p);
    }
    if (points.empty())
        for (int i = 0; i < 8; ++i)
            points.push_back(archCentre +
                             2.0f * engine::Vector3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    engine::Vector3 mn(1e30f), mx(-1e30f);
    for (const auto& p : points)
        mn = glm::min(mn, p), mx = glm::max(mx, p);
    const engine::Bounds box = engine::Bounds::FromMinMax(mn, mx);
    // Incisors' side of the arch: the face's front.
    if (auto* a = interface_->goFDI[0]; a && interface_->goFDI[8])
        front =
            (a->transform()->position() + interface_->goFDI[8]->transform()->position()) * 0.5f - archCentre;
    front.y = 0;
    if (glm::length(front) < 1e-4f) front = engine::Vector3(0, 0, -1);
    front = glm::normalize(front);
    // Look from outside the arch onto the teeth: along the line from the arch's centre through them,
    // or from the front when they lie on both sides of it.
    engine::Vector3 out = box.center - archCentre;
    out.y = 0;
    const float spread = glm::length(engine::Vector3(box.size().x, 0, box.size().z));
    engine::Vector3 dir = glm::length(out) > spread * 0.35f ? glm::normalize(out) : front;
    // Slightly from the biting side: from above onto the lower teeth, from below onto the upper ones.
    bool upper = false, lower = false;
    for (int s : slots)
        (s < 16 ? upper : lower) = true;
    const float lift = upper && lower ? 0.15f : upper ? -0.45f : 0.55f;
    dir = glm::normalize(dir + engine::Vector3(0, lift, 0));

    const float tanHalf = std::tan(f.fov * 0.5f * engine::Mathf::Deg2Rad);
    float distance = glm::length(box.extents) / tanHalf;
    // Move in until the teeth's projected box fills a good part of the picture.
    for (int iter = 0; iter < 6; ++iter) {
        const engine::Vector3 pos = box.center + dir * distance;
        const engine::Vector3 fwd = glm::normalize(box.center - pos);
        const engine::Vector3 right = glm::normalize(glm::cross(engine::Vector3(0, 1, 0), fwd));
        const engine::Vector3 up = glm::cross(fwd, right);
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (const auto& c : points) {
            const engine::Vector3 v = c - pos;
            const float z = std::max(0.01f, glm::dot(v, fwd));
            const float x = glm::dot(v, right) / (z * tanHalf * aspect), y = glm::dot(v, up) / (z * tanHalf);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // Both sides of the teeth's outline at least two fifths of the picture, neither past its edge.
        const float fx = (x1 - x0) / 2, fy = (y1 - y0) / 2;
        if (fx <= 0 || fy <= 0) break;
        const float zoom = std::min(0.92f / std::max(fx, fy), std::max(0.42f / fx, 0.42f / fy));
        distance /= zoom;
        f.position = pos;
    }
    f.position = box.center + dir * distance;
    const engine::Vector3 fwd = glm::normalize(box.center - f.position);
    const engine::Vector3 right = glm::normalize(glm::cross(engine::Vector3(0, 1, 0), fwd));
    const engine::Vector3 up = glm::cross(fwd, right);
    f.rotation = glm::quat_cast(engine::Matrix4x4(engine::Vector4(right, 0), engine::Vector4(up, 0),
                                                  engine::Vector4(fwd, 0), engine::Vector4(0, 0, 0, 1)));
    return f;
}

engine::Routine HandoutMaker::Capture() {
    Request& r = request_;
    const int sw = r.screenWidth > 0 ? r.screenWidth : engine::Screen::width();
    const int sh = r.screenHeight > 0 ? r.screenHeight : engine::Screen::height();
    int pw = 0, ph = 0;
    if (r.views == 1) {
        handout::PrintPixels(r.page.paper, r.views, static_cast<double>(sw) / sh, pw, ph);
    } else {
        handout::PixelsFor(
            {0, 0, handout::kPlanPictureWidth, handout::kPlanPictureWidth / handout::kPlanAspect},
            handout::kPrintDpi, pw, ph);
    }
    // The view the others follow: the screen's as it stands, or, when nothing was shown yet, the one
    // the first string leaves (its camera and head mode).
    std::vector<Pose> poses;
    int headMode = r.headMode;
    if (r.shown >= 0) poses = SaveCameras();
    const bool wantPng = !r.pngPath.empty(), wantPdf = !r.pdfPath.empty();
    std::array<engine::Image, 3> views, screens;
    std::string why;
    // Pictures for print stand on a light field; the PNG keeps the screen's own background.
    auto lightBackground = [&](bool on) {
        static std::vector<engine::Color> kept;
        const auto cams = engine::Camera::allCameras();
        if (on) {
            kept.clear();
            for (engine::Camera* c : cams) {
                kept.push_back(c->backgroundColor);
                c->backgroundColor = kPrintBackground;
            }
        } else {
            for (size_t i = 0; i < cams.size() && i < kept.size(); ++i)
                cams[i]->backgroundColor = kept[i];
        }
    };
    // One picture per frame: each costs a full render at its size.
    auto shoot = [&](int w, int h, engine::Image& out, bool print) {
        if (poses.empty()) poses = SaveCameras();
        if (headMode < 0) headMode = interface_->GetMode();
        RestoreCameras(poses);
        SetBusyIndicator(false);
        if (print) lightBackground(true);
        out = engine::Offscreen::Render(w, h, &why);
        if (print) lightBackground(false);
        return !out.empty();
    };
    // A plan's picture framed on its teeth: the head out of the way, the mouth a little open so the
    // biting surfaces show, the camera close in.
    auto shootFramed = [&](const std::vector<int>& slots, engine::Image& out) {
        if (poses.empty()) poses = SaveCameras();
        if (headMode < 0) headMode = interface_->GetMode();
        const float mouth = interface_->fCurrentMouthAngle;
        const int mode = interface_->GetMode();
        interface_->SetMode(BM_InvisibleHead);
        interface_->SetParamsHead(0.45f);
        Framing f = Frame(slots, static_cast<float>(pw) / static_cast<float>(ph));
        engine::Camera* cam = engine::Camera::main();
        if (!cam) {
            why = "the scene has no main camera";
            return false;
        }
        const float fov = cam->fieldOfView;
        cam->transform()->SetPosition(f.position);
        cam->transform()->SetRotation(f.rotation);
        cam->fieldOfView = f.fov;
        SetBusyIndicator(false);
        lightBackground(true);
        out = engine::Offscreen::Render(pw, ph, &why);
        lightBackground(false);
        cam->fieldOfView = fov;
        framings_.push_back(std::move(f));
        interface_->SetMode(mode);
        interface_->SetParamsHead(mouth);
        RestoreCameras(poses);
        return !out.empty();
    };
    auto settle = [&] {
        interface_->SetShowToothRoots(r.showRoots);
        if (headMode >= 0) interface_->SetMode(headMode);
    };

    // What each plan concerns: the findings the teeth that are not healthy, a plan the teeth it changes
    // (or, when it changes nothing, those it shows as not healthy).
    std::array<ToothChart, 3> charts;
    std::array<std::vector<int>, 3> concerned;
    for (int i = 0; i < 3; ++i)
        charts[static_cast<size_t>(i)] = ToothChart::FromFindings(r.findings[static_cast<size_t>(i)]);
    for (int i = 0; i < 3; ++i) {
        auto& c = concerned[static_cast<size_t>(i)];
        c = i == 0 ? charts[0].Concerned() : charts[static_cast<size_t>(i)].ChangedAgainst(charts[0]);
        if (c.empty()) c = charts[static_cast<size_t>(i)].Concerned();
    }
    framings_.clear();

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
            // A patient's pictures without a PNG are all framed by the maker: no glide to wait for.
            const bool glide = poses.empty() && (r.views == 1 || wantPng);
            for (int k = 0; k < (glide ? std::max(1, r.settleFrames) : 1); ++k)
                co_await engine::NextFrame{};
        }
        if (wantPng && s == onScreen && screenPicture_.empty()) {
            if (!shoot(sw, sh, screenPicture_, false)) break;
            co_await engine::NextFrame{};
        }
        if (wantPdf && r.views == 1) {
            if (!shoot(pw, ph, views[static_cast<size_t>(i)], true)) break;
            co_await engine::NextFrame{};
        } else if (wantPdf) {
            // The dentist's own view of the plan on screen goes along as a second picture.
            if (r.shown >= 0 && s == r.shown) {
                if (!shoot(pw, ph, screens[static_cast<size_t>(i)], true)) break;
                co_await engine::NextFrame{};
            }
            if (!shootFramed(concerned[static_cast<size_t>(i)], views[static_cast<size_t>(i)])) break;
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

    const handout::Words chartWords = handout::AppWords();
    handout::Page page = std::move(r.page);
    page.views.clear();
    page.plans.clear();
    if (wantPdf && r.views == 1) {
        page.views.push_back({std::string(), std::move(views[0])});
    } else if (wantPdf) {
        const handout::Words& words = chartWords;
        for (int i = 0; i < 3; ++i) {
            handout::PlanSection p;
            p.caption = r.labels[static_cast<size_t>(i)];
            p.chart = charts[static_cast<size_t>(i)];
            std::vector<handout::ToothLine> lines;
            if (i == 0) {
                lines = handout::Describe(p.chart, words);
                if (lines.empty()) p.lines.push_back(chartWords("handoutAllHealthy"));
            } else {
                p.marked = p.chart.ChangedAgainst(charts[0]);
                lines = handout::DescribeChanges(p.chart, charts[0], words);
                p.heading = chartWords(lines.empty() ? "handoutNoChanges" : "handoutChanges");
            }
            for (const auto& l : lines)
                p.lines.push_back(l.Text());
            p.picture = std::move(views[static_cast<size_t>(i)]);
            p.screen = std::move(screens[static_cast<size_t>(i)]);
            if (!p.screen.empty()) p.screenCaption = chartWords("handoutOnScreen");
            page.plans.push_back(std::move(p));
        }
        page.changedLegend = chartWords("handoutChangedMark");
    }
    if (page.notesLabel.empty()) page.notesLabel = chartWords("handoutNotes");
    if (const std::string phone = chartWords("handoutPhone"); !phone.empty()) page.phoneLabel = phone;
    state_ = State::Writing;
    writer_ = handout::WriteHandout(std::move(page), screenPicture_, r.pdfPath, r.pngPath);
}

void HandoutMaker::Update() {
    if (state_ == State::Writing && writer_.valid() &&
        writer_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        std::string why = writer_.get();
        if (why.empty()) {
            // A page prints the handout instead of writing the PDF: only what is there is named.
            if (!request_.pdfPath.empty() && handout::WritesPdf()) written_.push_back(request_.pdfPath);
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

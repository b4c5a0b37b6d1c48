#include "gallery/Gallery.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "gallery/Collate.h"
#include "gallery/Pictures.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"
#include "viewer/DentureControl.h"
#include "viewer/TransferParams.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace sarnevo {

namespace {
// A pinch cannot zoom further: the integer picture sizes stay far from overflowing.
constexpr float kMaxZoom = 50;

// Integer part, saturated (a float far outside int has no integer part of that type).
int Trunc(double v) {
    if (!(v > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(v < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// Each missing or undecodable picture is logged once per run, however often it is shown.
void LogMissingOnce(const std::string& file, const std::string& why) {
    static std::set<std::string> logged;
    if (logged.insert(file).second)
        engine::Log::Warning("gallery picture " + Pictures::PicturePath(file) + ": " + why +
                             "; showing a placeholder");
}

// The title of an image, or its file name when the image table lacks it (a placeholder still
// names what is missing).
std::string TitleOf(const Img& img) {
    auto it = Global::languageImage.find(img.Text + ".Title");
    if (it == Global::languageImage.end()) return img.ImgImg;
    std::string s = it->second;
    while (!s.empty() && s.back() == '\t')
        s.pop_back();
    return s;
}
} // namespace

void Gallery::Awake() {
    TolmiraDialog::Awake();
    DentureControl::onBackToImageView = [] { initialTouch = true; };
}

// ==== Image list and paging ======================================================================

void Gallery::GetImageList(const std::string& activeGallery) {
    pos = 0;
    initialTouch = true;
    listImages.clear();
    for (const auto& [id, img] : Global::data().img)
        if (img.Parent && img.ParentKey() == activeGallery) listImages.push_back(img);
    std::stable_sort(listImages.begin(), listImages.end(),
                     [](const Img& a, const Img& b) { return Collate::Less(a.ImgImg, b.ImgImg); });
    buildImageList = false;
    // Another gallery: its first picture is shown as soon as it is decoded, never the last one's.
    t.reset();
    sOldImageFile.clear();
    hasPicture_ = false;
}

void Gallery::NextImage() {
    engine::Log::Info("next");
    if (listImages.empty()) return;
    pos = (pos + 1) % static_cast<int>(listImages.size());
}

void Gallery::PrevImage() {
    if (listImages.empty()) return;
    pos = (pos - 1 + static_cast<int>(listImages.size())) % static_cast<int>(listImages.size());
}

// ==== Drawing ====================================================================================

void Gallery::Show(Gui* g, const std::string& activeGallery, const std::string& paramGalleryName) {
    gui = g;
    if (galleryName != paramGalleryName) galleryName = paramGalleryName;
    if (buildImageList) GetImageList(activeGallery);
    if (pos >= 0 && pos < static_cast<int>(listImages.size())) {
        ShowImage(listImages[pos].ImgImg);
        ShowGalleryName();
        ShowDescription();
        ShowNavButtons();
        ShowBackButton();
        Show3DButton();
    } else {
        // A gallery without images: only the way back.
        if (engine::Time::frameCount() != touchFrame_) {
            touchFrame_ = engine::Time::frameCount();
            if (engine::Input::touchCount() == 0) initialTouch = false;
        }
        ShowGalleryName();
        ShowBackButton();
    }
    if (bShowWaitMsg) ShowWaitMsg();
}

void Gallery::TakePicture(const std::string& imageFile) {
    const GalleryPicture::Loader::Picture* p = loader_.Get(imageFile);
    // Nothing on the canvas yet (a gallery just opened, the viewer back in a new scene): decode now.
    // Otherwise the last picture stays until this one is ready, so no frame is blank.
    if (!p && !hasPicture_ && !loader_.Pending(imageFile)) p = &loader_.GetNow(imageFile);
    if (!p) return;
    t = p->texture;
    sOldImageFile = imageFile;
    hasPicture_ = true;
    if (!t) {
        LogMissingOnce(imageFile, p->error);
        missingTitle_ = TitleOf(listImages[pos]);
    }
}

void Gallery::PrepareNeighbours() {
    const int n = static_cast<int>(listImages.size());
    if (n == 0) return;
    const std::string* keep[3] = {&listImages[pos].ImgImg, &listImages[(pos + 1) % n].ImgImg,
                                  &listImages[(pos - 1 + n) % n].ImgImg};
    // The picture still shown while the current one decodes stays too.
    const std::string* shown = hasPicture_ ? &sOldImageFile : nullptr;
    const std::string* all[4] = {keep[0], keep[1], keep[2], shown};
    loader_.Keep(all);
    loader_.Get(*keep[1]);
    loader_.Get(*keep[2]);
}

void Gallery::ShowImage(const std::string& imageFile) {
    const double W = Global::fWidth, H = Global::fHeight;
    // The largest 4:3 area that fits the canvas.
    const double s = W > std::floor(H * 4 / 3) ? H / 768 : W * 0.0009765625;
    fitScale = s;

    // Once per frame (a frame has several passes): finished decodes, the touches, the neighbours.
    const bool newFrame = engine::Time::frameCount() != touchFrame_;
    if (newFrame) {
        touchFrame_ = engine::Time::frameCount();
        loader_.Poll();
    }
    if (!hasPicture_ || sOldImageFile != imageFile) TakePicture(imageFile);
    if (newFrame) {
        HandleTouches();
        PrepareNeighbours();
    }

    engine::Rect r;
    if (zoomFactor != 1) {
        const int fx = Trunc((zoomedWidth - W) * -0.5);
        const int fy = Trunc((zoomedHeight - H) * -0.5);
        if (offsetX + fx > 0)
            offsetX = Trunc((zoomedWidth - W) * 0.5); // a gap at the left
        else if (W - (offsetX + fx) > zoomedWidth)
            offsetX = Trunc((W - zoomedWidth) * 0.5); // a gap at the right
        if (offsetY + fy > 0)
            offsetY = Trunc((zoomedHeight - H) * 0.5);
        else if (H - (offsetY + fy) > zoomedHeight)
            offsetY = Trunc((H - zoomedHeight) * 0.5);
        // A picture smaller than the canvas stays centred.
        if (W > zoomedWidth) offsetX = 0;
        if (H > zoomedHeight) offsetY = 0;
        r = engine::Rect(static_cast<float>(fx + offsetX), static_cast<float>(fy + offsetY),
                         static_cast<float>(zoomedWidth), static_cast<float>(zoomedHeight));
    } else {
        offsetX = offsetY = 0;
        zoomedWidth = imgWidth;
        zoomedHeight = imgHeight;
        const double ratio = W / H;
        if (ratio == imgRatio) {
            r = engine::Rect(0, 0, static_cast<float>(Trunc(W)), static_cast<float>(Trunc(H)));
        } else if (ratio < imgRatio) {
            const int h = Trunc(W / imgRatio);
            offsetY = (Trunc(H) - h) / 2;
            r = engine::Rect(0, static_cast<float>(offsetY), static_cast<float>(W), static_cast<float>(h));
        } else {
            const int w = Trunc(H * imgRatio);
            offsetX = (Trunc(W) - w) / 2;
            r = engine::Rect(static_cast<float>(offsetX), 0, static_cast<float>(w), static_cast<float>(H));
        }
    }
    pictureRect = r;
    if (t) {
        // Known to a reader that cannot see it by the title the description box shows; a title the
        // table lacks is reported by the description, not here.
        try {
            engine::GUI::SetNextControlName(Global::GetLITitle(listImages[pos].Text));
        } catch (const std::exception&) {
        }
        engine::GUI::DrawTexture(r, t, engine::ScaleMode::StretchToFill, true);
    } else
        DrawPlaceholder(r);
}

void Gallery::DrawPlaceholder(const engine::Rect& r) {
    if (!placeholderStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().box;
        placeholderTexture_ = Global::MakeTexture({0.32f, 0.32f, 0.32f, 1});
        st.normal.background = placeholderTexture_;
        st.normal.textColor = {0.85f, 0.85f, 0.85f, 1};
        st.border = engine::RectOffset{};
        st.wordWrap = true;
        st.alignment = engine::TextAnchor::MiddleCenter;
        st.fontSize = 24;
        st.padding = engine::RectOffset{24, 24, 24, 24};
        placeholderStyle_ = std::move(st);
    }
    // Shown while the first picture of a gallery is not known yet, and for one that cannot be shown.
    engine::GUI::Box(r, hasPicture_ ? std::string_view(missingTitle_) : std::string_view(),
                     *placeholderStyle_);
}

// ==== Touches ====================================================================================

void Gallery::HandleTouches() {
    const int n = engine::Input::touchCount();
    if (n == 0) initialTouch = false;
    if (initialTouch || n == 0) return;
    const double W = Global::fWidth;
    // Touches come in screen pixels from the bottom left; gestures measure in canvas units, so that
    // their distances mean the same on every screen.
    const float sy = std::fabs(engine::GUI::matrix[1][1]) > 0 ? std::fabs(engine::GUI::matrix[1][1]) : 1.0f;
    const float sx = std::fabs(engine::GUI::matrix[0][0]) > 0 ? std::fabs(engine::GUI::matrix[0][0]) : 1.0f;
    const float screenH = static_cast<float>(engine::Screen::height());
    auto canvasPoint = [&](engine::Vector2 px) {
        return engine::GUIUtility::ScreenToGUIPoint({px.x, screenH - px.y});
    };
    auto canvasDelta = [&](engine::Vector2 d) { return engine::Vector2(d.x / sx, -d.y / sy); };
    const float now = engine::Time::time();

    const engine::Touch t0 = engine::Input::GetTouch(0);
    if (n == 2) {
        const engine::Touch t1 = engine::Input::GetTouch(1);
        if (t0.phase != engine::TouchPhase::Moved || t1.phase != engine::TouchPhase::Moved) return;
        const engine::Vector2 p0 = canvasPoint(t0.position), p1 = canvasPoint(t1.position);
        const engine::Vector2 d0 = canvasDelta(t0.deltaPosition), d1 = canvasDelta(t1.deltaPosition);
        curDist = p0 - p1;
        prevDist = (p0 - d0) - (p1 - d1);
        touchDelta = glm::length(curDist) - glm::length(prevDist);
        speedTouch0 = t0.deltaTime > 0 ? glm::length(t0.deltaPosition) / t0.deltaTime : 0;
        speedTouch1 = t1.deltaTime > 0 ? glm::length(t1.deltaPosition) / t1.deltaTime : 0;
        if (speedTouch0 > minPinchSpeed || speedTouch1 > minPinchSpeed) {
            // Leaving the fitted picture: its centring offsets are no pan, so the zoom starts centred.
            if (zoomFactor == 1) offsetX = offsetY = 0;
            zoomFactor = std::clamp(zoomFactor + touchDelta / 120, 1.0f, kMaxZoom);
        }
        zoomedWidth = Trunc(zoomFactor * Trunc(fitScale * imgWidth));
        zoomedHeight = Trunc(zoomFactor * Trunc(fitScale * imgHeight));
        return;
    }
    if (n != 1) return;
    const engine::Vector2 p = canvasPoint(t0.position);
    switch (t0.phase) {
    case engine::TouchPhase::Moved:
        if (zoomFactor != 1) {
            // The picture follows the finger.
            const engine::Vector2 d = canvasDelta(t0.deltaPosition);
            offsetX += Trunc(d.x);
            offsetY += Trunc(d.y);
        }
        break;
    case engine::TouchPhase::Ended: {
        const float dx = p.x - swipeStartPosition.x, dy = p.y - swipeStartPosition.y;
        if (zoomFactor == 1) {
            if (dx > 100)
                PrevImage();
            else if (dx < -100)
                NextImage();
        }
        if (std::fabs(dx) < 25 && std::fabs(dy) < 25 && now - swipeStartTime < 8 && p.x > 150 &&
            p.x < W - 150 && !descrShowFlipped)
            showDescr = !showDescr;
        descrShowFlipped = true;
        swipeStartPosition = p;
        swipeStartTime = now;
        break;
    }
    case engine::TouchPhase::Began:
        swipeStartPosition = p;
        swipeStartTime = now;
        descrShowFlipped = false;
        break;
    default:
        break;
    }
}

// ==== Title, description, buttons ================================================================

void Gallery::ShowGalleryName() {
    const float W = Global::fWidth;
    if (!Global::headerContentStyle) {
        fTitleHeight = 40;
        engine::GUI::Box(engine::Rect(0, 0, W, fTitleHeight), galleryName);
        return;
    }
    const engine::GUIStyle& st = *Global::headerContentStyle;
    fTitleHeight = std::max(40.0f, st.CalcHeight(galleryName, W));
    engine::GUI::Box(engine::Rect(0, 0, W, fTitleHeight), galleryName, st);
}

void Gallery::ShowDescription() {
    if (!showDescr) return;
    const Img& img = listImages[pos];
    if (descrFor_ != img.Text || descrText_.empty()) {
        descrText_ = Global::GetLIStr(img.Text);
        descrFor_ = img.Text;
    }
    const float W = Global::fWidth, H = Global::fHeight;
    if (!descrStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().box;
        st.wordWrap = true;
        st.alignment = engine::TextAnchor::MiddleCenter;
        st.padding.top = 8;
        st.padding.bottom = 8;
        st.fontSize = 18;
        descrStyle_ = std::move(st);
    }
    descrStyle_->fixedWidth = W;
    const float h = descrStyle_->CalcHeight(descrText_, W);
    engine::GUI::Box(engine::Rect(0, H - h, W, h), descrText_, *descrStyle_);
}

void Gallery::ShowNavButtons() {
    if (listImages.size() < 2) return;
    if (!arrowStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().label;
        st.imagePosition = engine::ImagePosition::ImageOnly;
        st.alignment = engine::TextAnchor::MiddleCenter;
        st.padding = engine::RectOffset{};
        arrowStyle_ = std::move(st);
    }
    const float W = Global::fWidth, H = Global::fHeight;
    // Arrows stop at the ends; only swipes wrap around.
    const bool last = pos == static_cast<int>(listImages.size()) - 1;
    const bool first = pos == 0;
    if (!last &&
        engine::GUI::Button(engine::Rect(W - 70, H / 2 - 35, 70, 70),
                            engine::GUIContentRef(Icon("Controls/btn_forward")).Named("next"), *arrowStyle_))
        NextImage();
    if (!first &&
        engine::GUI::Button(engine::Rect(0, H / 2 - 35, 70, 70),
                            engine::GUIContentRef(Icon("Controls/btn_back")).Named("previous"), *arrowStyle_))
        PrevImage();
}

void Gallery::ShowBackButton() {
    if (!backStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageLeft;
        st.alignment = engine::TextAnchor::MiddleCenter;
        backStyle_ = std::move(st);
    }
    if (engine::GUI::Button(engine::Rect(0, 0, 100, fTitleHeight),
                            engine::GUIContentRef(Global::GetLStr("back"), Icon("Controls/ic_back")),
                            *backStyle_))
        Gui::bImageView = false;
}

void Gallery::Show3DButton() {
    const Img& img = listImages[pos];
    if (!img.Param3D) return;
    const float W = Global::fWidth;
    if (!engine::GUI::Button(engine::Rect(W - 100, 0, 100, fTitleHeight),
                             engine::GUIContentRef(Icon("Logo/3d")).Named("3D")) ||
        !Global::bShow3DButton)
        return;
    // In the gallery scene the head scene loads first: the wait message covers the viewer until then.
    if (!Global::bIn3DScene) bShowWaitMsg = true;
    TransferParams::HandOver h;
    // The male head first, then the image's own commands.
    h.findings = "6|0||" + *img.Param3D;
    h.title = galleryName + " - " + Global::GetLITitle(img.Text);
    TransferParams::HandOverTo3D(h, gameObject()->GetComponent<DentureControl>());
}

} // namespace sarnevo

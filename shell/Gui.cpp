#include "shell/Gui.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "scene/Interface.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/KalteroAd.h"
#include "shell/Lang.h"

#include <exception>
#include <typeinfo>

namespace sarnevo {

std::shared_ptr<const Lang> Gui::SharedLang() {
    static std::shared_ptr<const Lang> shared = std::make_shared<const Lang>();
    return shared;
}

void Gui::Start() {
    // Full-screen mode is the window backend's choice on the desktop; the app runs windowed.
    if (!lang) {
        lang = SharedLang();
        Global::setLang(*lang);
    }
    if (addPages) addPages(*this);
    kalteroAd = gameObject()->AddComponent<KalteroAd>();
    if (Global::bGermanVersion) {
        // Once a login to the practice server has worked, the banner stays away.
        Global::bShowKalteroAd = !Global::GetQorvelLoginOk();
        Global::bShowQorvelConnectButtons = Global::GetShowQorvelConnect();
    } else {
        Global::bShowKalteroAd = true;
        Global::bShowQorvelConnectButtons = false;
    }
    Global::InitToolbar();
}

void Gui::Update() {
    // On the 2D pages the desktop's wheel scrolls; only the 3D screen turns it into a pinch.
    engine::Input::SetWheelPinch(Global::b3dMode);
    if (Global::b3dMode) return;
    if (!engine::Input::GetKeyUp(engine::KeyCode::Escape)) return;
    for (const Page& p : pages)
        if (p.open && p.open()) {
            if (!p.back) break;
            p.back();
            return;
        }
    engine::Application::Quit();
}

void Gui::OpenGallery(const std::string& galleryKey, const std::string& galleryName) {
    bImageView = true;
    activeGallery = galleryKey;
    activeGalleryName = galleryName;
    if (galleryOpened) galleryOpened();
}

void Gui::OnGUI() {
    if (Global::b3dMode && (Global::bDentureReady || Global::bIn3DScene)) {
        for (const Page& p : pages)
            if (p.in3D) p.in3D();
        currentPage_ = "3d";
        return;
    }
    if (myInterface) myInterface->Set3DVisualization(false);
    Global::bDentureReady = false;

    Global::CheckOrientation();
    Global::InitScreenSize();
    Global::InitStyles();
    if (skin) {
        skin->horizontalScrollbar = engine::GUIStyle::none();
        engine::GUI::skin = skin;
    }

    const size_t depth = GUISizer::stack.size();
    try {
        GUISizer::BeginGUI();
        if (auto* cam = GetComponent<engine::Camera>()) cam->backgroundColor = Global::bgColorGallery;
        DrawPage();
        GUISizer::EndGUI();
    } catch (const std::exception& e) {
        // The pass ends here; the next one draws again from the start. Each kind of failure is
        // logged once, so a page that fails in every pass does not flood the log.
        GUISizer::Unwind(depth);
        std::string kind = std::string(typeid(e).name()) + ": " + e.what();
        if (loggedFailures_.insert(kind).second)
            engine::Log::Error("main screen: a page failed to draw: " + kind);
    }
}

void Gui::DrawPage() {
    if (beforePage) beforePage();
    currentPage_ = "none";
    for (const Page& p : pages)
        if (p.open && p.open()) {
            currentPage_ = p.name;
            if (p.show) p.show(this);
            break;
        }
    // The banner window, over the page, the first time a page shows while the banner is on; not over
    // a page that holds it away (a dentist charting at the chair is not shown the product banner).
    bool bannerHeld = false;
    for (const Page& p : pages)
        if (p.holdsBannerAway && p.open && p.open()) bannerHeld = true;
    if (!KalteroAd::bOffered && Global::bShowKalteroAd && !bannerHeld) {
        kalteroAd->bOpen = true;
        KalteroAd::bOffered = true;
    }
    if (kalteroAd->bOpen) {
        if (!Global::bShowKalteroAd)
            kalteroAd->bOpen = false;
        else {
            kalteroAd->Show();
            currentPage_ = "banner";
        }
    }
}

} // namespace sarnevo

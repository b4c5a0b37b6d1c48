#include "shell/Gui.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "gallery/GalIndex.h"
#include "gallery/Gallery.h"
#include "gallery/Home.h"
#include "practice/PatSearch.h"
#include "practice/Settings.h"
#include "scene/Interface.h"
#include "shell/AppHelp.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Info.h"
#include "shell/KalteroAd.h"
#include "shell/Lang.h"
#include "viewer/ChartPage.h"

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
    engine::GameObject* go = gameObject();
    home = go->AddComponent<Home>();
    gallery = go->AddComponent<Gallery>();
    galIndex = go->AddComponent<GalIndex>();
    info = go->AddComponent<Info>();
    help = go->AddComponent<AppHelp>();
    patSearch = go->AddComponent<PatSearch>();
    settings = go->AddComponent<Settings>();
    chartPage = go->AddComponent<ChartPage>();
    kalteroAd = go->AddComponent<KalteroAd>();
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
    if (ChartPage::bOpen)
        chartPage->Back();
    else if (bImageView)
        bImageView = false;
    else
        engine::Application::Quit();
}

void Gui::OpenGallery(const std::string& galleryKey, const std::string& galleryName) {
    bImageView = true;
    activeGallery = galleryKey;
    activeGalleryName = galleryName;
    Gallery::buildImageList = true;
}

void Gui::OnGUI() {
    if (Global::b3dMode && (Global::bDentureReady || Global::bIn3DScene)) {
        PatSearch::SearchDone();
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
    if (ChartPage::bOpen) {
        currentPage_ = "chart";
        chartPage->Show(this);
    } else if (bImageView) {
        currentPage_ = "viewer";
        gallery->Show(this, activeGallery, activeGalleryName);
    } else {
        const int t = Global::toolbarInt;
        if (t == Global::pageHome) {
            currentPage_ = "home";
            home->Show(this);
        } else if (t == Global::pageIndex) {
            currentPage_ = "index";
            galIndex->Show(this);
        } else if (t == Global::pageHelp) {
            currentPage_ = "help";
            help->Show(this);
        } else if (t == Global::pageInfo) {
            currentPage_ = "info";
            info->Show(this);
        } else if (t == Global::pageSettings) {
            currentPage_ = "settings";
            settings->Show(this);
        } else if (t == Global::pageSearch) {
            currentPage_ = "search";
            patSearch->Show(this);
        } else {
            currentPage_ = "none";
        }
    }
    // The banner window, over the page, the first time a page shows while the banner is on.
    // Not over the chart page: a dentist charting at the chair is not shown the product banner.
    if (!KalteroAd::bOffered && Global::bShowKalteroAd && !ChartPage::bOpen) {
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

/*
 * Assembles the app's main screen on a camera object: a Gui component, the page components beside
 * it, and a list of Gui::Page records whose callbacks lead from the Gui to those components. The
 * Gui gets AddPages as a function, which ties the two together. On the head scene the same camera
 * first receives the 3D screen's controller, and both work on the same Interface.
 */
#include "app/Screens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "gallery/GalIndex.h"
#include "gallery/Gallery.h"
#include "gallery/Home.h"
#include "practice/PatSearch.h"
#include "practice/Settings.h"
#include "shell/AppHelp.h"
#include "shell/AppSkin.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Info.h"
#include "viewer/ChartPage.h"
#include "viewer/DentureControl.h"

namespace sarnevo {

namespace {
// A toolbar page: open while the toolbar's selection is its page number.
Gui::Page ToolbarPage(const char* name, const int& page, std::function<void(Gui*)> show) {
    Gui::Page p;
    p.name = name;
    // Captures the caller's variable, not a copy, so the page number is read again at each call.
    // The argument must outlive the page, as Global's page numbers do; a literal passed here would
    // dangle.
    p.open = [&page] { return Global::toolbarInt == page; };
    p.show = std::move(show);
    return p;
}

// The pages in the order they are drawn: the chart over everything, then the image viewer, then the
// page selected in the toolbar.
void AddPages(Gui& gui) {
    engine::GameObject* go = gui.gameObject();
    // The locals exist for the callbacks below, which copy them as raw pointers. That holds as
    // long as the components stay on the Gui's own object for as long as the pages are used.
    auto* home = gui.home = go->AddComponent<Home>();
    auto* gallery = gui.gallery = go->AddComponent<Gallery>();
    auto* galIndex = gui.galIndex = go->AddComponent<GalIndex>();
    auto* info = gui.info = go->AddComponent<Info>();
    auto* help = gui.help = go->AddComponent<AppHelp>();
    auto* patSearch = gui.patSearch = go->AddComponent<PatSearch>();
    auto* settings = gui.settings = go->AddComponent<Settings>();
    auto* chartPage = gui.chartPage = go->AddComponent<ChartPage>();

    Gui::Page chart;
    chart.name = "chart";
    // Depends on the chart's own flag and not on the toolbar, so a toolbar page can be open at the
    // same time. The chart's place at the front of the list therefore matters.
    chart.open = [] { return ChartPage::bOpen; };
    chart.show = [chartPage](Gui* g) { chartPage->Show(g); };
    chart.back = [chartPage] { chartPage->Back(); };
    chart.holdsBannerAway = true;
    gui.pages.push_back(std::move(chart));

    Gui::Page viewer;
    viewer.name = "viewer";
    viewer.open = [] { return Gui::bImageView; };
    // The gallery and its name are read at each call, so the viewer follows a later change of
    // either.
    viewer.show = [gallery](Gui* g) { gallery->Show(g, Gui::activeGallery, Gui::activeGalleryName); };
    // Clears just the viewer's flag; the toolbar's selection stays, so the page chosen there is
    // still open afterwards.
    viewer.back = [] { Gui::bImageView = false; };
    gui.pages.push_back(std::move(viewer));
    gui.galleryOpened = [] { Gallery::buildImageList = true; };

    // The toolbar pages compare the same selection with their own numbers, so one at a time is
    // open as long as those numbers differ.
    gui.pages.push_back(ToolbarPage("home", Global::pageHome, [home](Gui* g) { home->Show(g); }));
    gui.pages.push_back(ToolbarPage("index", Global::pageIndex, [galIndex](Gui* g) { galIndex->Show(g); }));
    gui.pages.push_back(ToolbarPage("help", Global::pageHelp, [help](Gui* g) { help->Show(g); }));
    gui.pages.push_back(ToolbarPage("info", Global::pageInfo, [info](Gui* g) { info->Show(g); }));
    gui.pages.push_back(
        ToolbarPage("settings", Global::pageSettings, [settings](Gui* g) { settings->Show(g); }));
    Gui::Page search = ToolbarPage("search", Global::pageSearch, [patSearch](Gui* g) { patSearch->Show(g); });
    // Once the 3D screen shows a patient, the search that led there is over.
    search.in3D = [] { PatSearch::SearchDone(); };
    gui.pages.push_back(std::move(search));
}
} // namespace

Gui* AddMainScreen(engine::GameObject* camera, Interface* iface) {
    auto* gui = camera->AddComponent<Gui>();
    gui->skin = CreateAppSkin();
    gui->datenschutzStyle = gui->skin->window;
    gui->datenschutzStyle.normal.background = nullptr; // made black and screen-sized on first use
    gui->myInterface = iface;
    // AddPages is stored here, not called, so code that runs right after this function cannot
    // count on gui->home and the other page pointers.
    gui->addPages = AddPages;
    return gui;
}

void AddHeadSceneScreens(Interface* iface) {
    engine::GameObject* cam = engine::GameObject::Find("MainCamera");
    // Without the camera neither the controller nor the main screen is added, and the caller
    // learns of it only through the log.
    if (!cam) {
        engine::Log::Error("head scene: no \"MainCamera\" to carry the screens");
        return;
    }
    auto* dc = cam->AddComponent<DentureControl>();
    dc->myInterface = iface;
    dc->defaultGUISkin = CreateAppSkin();
    dc->alternativeGUISkin = CreateSelectedSkin();
    AddMainScreen(cam, iface);
}

} // namespace sarnevo

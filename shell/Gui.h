// The main screen: on the camera of every scene that shows 2D pages. It makes the language current,
// adds one component per page, builds the toolbar, and in every GUI pass fits the canvas to the
// screen and draws exactly one page: the image viewer, or the page selected in the toolbar. Nothing
// while the 3D screen is shown. The back key closes the viewer, or quits from a toolbar page.
//
// The pages lie above the shell (galleries, practice link, the 3D screen's chart): the code that
// assembles the main screen hands them over (addPages), and the main screen draws them in the order
// they were added.
#pragma once

#include "engine/core/Component.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIStyle.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sarnevo {

class Lang;
class Interface;
class Home;
class Gallery;
class GalIndex;
class Info;
class AppHelp;
class PatSearch;
class Settings;
class KalteroAd;
class ChartPage;

class Gui : public engine::Component {
public:
    inline static std::string activeGallery;     // key of the gallery the viewer shows
    inline static std::string activeGalleryName; // its title
    inline static bool bImageView = false;       // the viewer is showing

    // One page of the main screen. The first page in the list that is open is drawn.
    struct Page {
        const char* name = "none";  // what the GUI dump reports while it is drawn
        std::function<bool()> open; // whether it is the page to draw
        std::function<void(Gui*)> show;
        std::function<void()> back;   // the back key on it; none: the back key quits the app
        bool holdsBannerAway = false; // no banner window while it is open
        std::function<void()> in3D;   // runs in every GUI pass while the 3D screen is shown
    };
    std::vector<Page> pages;
    // Adds the page components to this object and their entries to pages; runs when the main screen
    // starts, once the language is current.
    std::function<void(Gui&)> addPages;
    // What the image viewer does when a gallery is opened (it starts from its first image).
    std::function<void()> galleryOpened;

    std::shared_ptr<const Lang> lang;
    std::shared_ptr<engine::GUISkin> skin; // given by the scene
    // The page components on this object, as addPages made them.
    Home* home = nullptr;
    Gallery* gallery = nullptr;
    GalIndex* galIndex = nullptr;
    Info* info = nullptr;
    AppHelp* help = nullptr;
    PatSearch* patSearch = nullptr;
    Settings* settings = nullptr;
    ChartPage* chartPage = nullptr;
    Interface* myInterface = nullptr;  // the 3D scene model of this scene, if any
    engine::GUIStyle datenschutzStyle; // the privacy-statement window; given by the scene

    void Start() override;
    void Update() override;
    void OnGUI() override;

    void OpenGallery(const std::string& galleryKey, const std::string& galleryName);

    // The page drawn in the last pass ("home", "index", "viewer", "search", "settings", "info", "help",
    // "chart", "3d", "banner", "none"): what the GUI dump reports.
    const char* currentPage() const { return currentPage_; }
    // Runs inside the page pass just before the page is drawn; a seam for tests of the failure rule.
    std::function<void()> beforePage;
    // The banner window, offered once per start of the app (see OnGUI).
    KalteroAd* kalteroAd = nullptr;
    // The language tables, parsed once per run and shared by every main screen.
    static std::shared_ptr<const Lang> SharedLang();

private:
    void DrawPage();
    const char* currentPage_ = "none";
    std::set<std::string> loggedFailures_;
};

} // namespace sarnevo

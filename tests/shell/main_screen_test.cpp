// The main screen in-process: canvas size and transform, the toolbar of each edition, the banner
// window's geometry, the page frame's drag-versus-tap rule, the back key, the fading and wait
// messages, and the rule for a page that fails while it draws.
#include "app/Screens.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "shell/AppHelp.h"
#include "shell/AppSkin.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Info.h"
#include "shell/KalteroAd.h"
#include "tests/support/GuiDriver.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace sarnevo {
namespace {

using engine::Rect;
using engine::Vector2;

// Statics of the shell put back to their start values around each test.
class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetSystemLanguage("en");
        Global::setLang(*Gui::SharedLang()); // also reads the device once, before the fields are set
        Global::defaultWidth = 1248;
        Global::defaultHeight = 960;
        Global::toolbarInt = 0;
        Global::bGermanVersion = true;
        Global::b3dMode = Global::bIn3DScene = Global::bDentureReady = false;
        Global::bIsiOS = false;
        Gui::bImageView = false;
        KalteroAd::bOffered = true; // no banner window unless a test asks for it
        engine::PlayerPrefs::DeleteAll();
        engine::Application::SetSystemLanguage("en");
    }
    void TearDown() override {
        Global::bGermanVersion = true;
        Global::bIsiOS = false;
        Global::defaultWidth = 1248;
        Global::defaultHeight = 960;
        GUISizer::stack.clear();
        engine::Screen::ClearDeviceOrientation();
    }
    // A main screen on a camera in the driver's scene, started.
    Gui* StartMainScreen(test::GuiDriver& d) {
        auto* cam = engine::GameObject::Create("MainCamera");
        Gui* g = AddMainScreen(cam, nullptr);
        d.Frame(2);
        return g;
    }
};

TEST_F(Shell, CanvasFollowsScreenSizeAndDensity) {
    const struct {
        int w, h;
        float dpi, canvasW, canvasH;
    } cases[] = {
        {2560, 1600, 320, 1248, 780},    // a tablet: long side 1248 units
        {1600, 2560, 320, 780, 1248},    // the same tablet upright
        {1920, 1080, 440, 780, 438.75f}, // a dense phone: the smaller canvas
        {1280, 800, 160, 1280, 800},     // not taller than 960: pixel for pixel
        {1024, 768, 132, 1024, 768},     // smaller than the canvas both ways
        {780, 1248, 160, 780, 1248},     // portrait, not wider than 960
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.dpi));
        Global::defaultWidth = 1248;
        Global::defaultHeight = 960;
        engine::Screen::SetMetrics(c.w, c.h, c.dpi);
        Global::InitScreenSize();
        EXPECT_FLOAT_EQ(Global::fWidth, c.canvasW);
        EXPECT_FLOAT_EQ(Global::fHeight, c.canvasH);
    }
    // The smaller canvas is never given back, even on a larger screen later.
    engine::Screen::SetMetrics(1920, 1080, 440);
    Global::InitScreenSize();
    engine::Screen::SetMetrics(2560, 1600, 160);
    Global::InitScreenSize();
    EXPECT_FLOAT_EQ(Global::fWidth, 780);
    EXPECT_FLOAT_EQ(Global::defaultHeight, 600);
}

TEST_F(Shell, CanvasTransformFitsAndCentresAndUnwinds) {
    float s = 0;
    Vector2 off;
    GUISizer::Fit(2560, 1600, 1248, 780, s, off);
    EXPECT_NEAR(s, 2560.0f / 1248, 1e-5);
    EXPECT_NEAR(off.x, 0, 1e-3);
    EXPECT_NEAR(off.y, 0, 1e-3);
    GUISizer::Fit(2000, 1000, 1000, 800, s, off); // wider than the canvas: centred across
    EXPECT_FLOAT_EQ(s, 1.25f);
    EXPECT_FLOAT_EQ(off.x, (2000 - 1250) / 2.0f);
    EXPECT_FLOAT_EQ(off.y, 0);
    GUISizer::Fit(1000, 2000, 1000, 800, s, off); // taller: centred down
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(off.y, (2000 - 800) / 2.0f);

    engine::Screen::SetMetrics(2496, 1560, 160);
    Global::fWidth = 1248;
    Global::fHeight = 780;
    engine::GUI::matrix = engine::Matrix4x4(1.0f);
    GUISizer::BeginGUI();
    const Vector2 corner = engine::GUI::matrix * engine::Vector4(1248, 780, 0, 1);
    EXPECT_NEAR(corner.x, 2496, 1e-2);
    EXPECT_NEAR(corner.y, 1560, 1e-2);
    GUISizer::BeginGUI();
    ASSERT_EQ(GUISizer::stack.size(), 2u);
    GUISizer::Unwind(0);
    EXPECT_TRUE(GUISizer::stack.empty());
    EXPECT_EQ(engine::GUI::matrix, engine::Matrix4x4(1.0f));
    test::LogCapture log;
    GUISizer::EndGUI(); // without a BeginGUI: reported, nothing breaks
    EXPECT_TRUE(log.Contains("EndGUI without"));
}

TEST_F(Shell, ToolbarOfEachEditionAndLinkSwitch) {
    test::GuiDriver d([] {});
    const struct {
        bool mainEdition, link;
        std::vector<std::string> labels;
        int search, settings, info, help;
    } cases[] = {
        {true, true, {"Home", "Index", "Search", "Settings", "Info", "Help"}, 2, 3, 4, 5},
        {true, false, {"Home", "Index", "Settings", "Info", "Help"}, -1, 2, 3, 4},
        {false, true, {"Home", "Index", "Info", "Help"}, -1, -1, 2, 3},
    };
    StartMainScreen(d);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mainEdition ? "main" : "second") + (c.link ? " with link" : ""));
        Global::bGermanVersion = c.mainEdition;
        Global::SetShowQorvelConnect(c.link);
        Global::toolbarInt = 3;
        Global::InitToolbar();
        std::vector<std::string> labels;
        for (const auto& item : Global::toolbarContent)
            labels.push_back(item.text);
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(Global::pageHome, 0);
        EXPECT_EQ(Global::pageIndex, 1);
        EXPECT_EQ(Global::pageSearch, c.search);
        EXPECT_EQ(Global::pageSettings, c.settings);
        EXPECT_EQ(Global::pageInfo, c.info);
        EXPECT_EQ(Global::pageHelp, c.help);
        EXPECT_EQ(Global::toolbarInt, 3); // a rebuild keeps the selection
    }
}

TEST_F(Shell, ToolbarSwitchesThePageInTheNextPass) {
    test::GuiDriver d([] {});
    Gui* g = StartMainScreen(d);
    EXPECT_STREQ(g->currentPage(), "home");
    const struct {
        const char* item;
        const char* page;
    } steps[] = {
        {"Info", "info"}, {"Help", "help"}, {"Index", "index"}, {"Settings", "settings"}, {"Home", "home"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.item);
        ASSERT_TRUE(d.Press(s.item, "Toolbar"));
        d.Frame();
        EXPECT_STREQ(g->currentPage(), s.page);
        const auto* rec = d.Find(s.item, "Toolbar");
        ASSERT_NE(rec, nullptr);
        EXPECT_TRUE(rec->on);
    }
}

TEST_F(Shell, BackKeyClosesTheViewerThenQuitsButNotIn3D) {
    test::GuiDriver d([] {});
    StartMainScreen(d);
    Gui::bImageView = true;
    d.Key(engine::KeyCode::Escape);
    d.Frame();
    EXPECT_FALSE(Gui::bImageView);
    EXPECT_FALSE(engine::Engine::quitRequested());

    Global::b3dMode = true;
    d.Key(engine::KeyCode::Escape);
    d.Frame();
    EXPECT_FALSE(engine::Engine::quitRequested());

    Global::b3dMode = false;
    d.Key(engine::KeyCode::Escape);
    d.Frame();
    EXPECT_TRUE(engine::Engine::quitRequested());
    engine::Engine::ResetQuit();
}

TEST_F(Shell, DragOverAPageButtonScrollsAndSwallowsItsPress) {
    // A small screen, so that the information page scrolls; the banner strip is its first button.
    engine::Application::SetOpenURLHandler([](const std::string&) { return true; });
    test::GuiDriver d([] {}, 800, 300, 160);
    StartMainScreen(d);
    Global::toolbarInt = Global::pageInfo;
    d.Frame(2);
    auto* info = engine::FindObjectOfType<Info>();
    ASSERT_NE(info, nullptr);
    const engine::ControlRecord* banner = d.Find("", "Button");
    ASSERT_NE(banner, nullptr);
    ASSERT_FLOAT_EQ(banner->rect.y, 0);
    const Vector2 at(400, 90);
    const std::string before = engine::Application::lastOpenedURL();

    d.Drag(at, at - Vector2(0, 60), 6); // finger up by 60 px: the page follows, the banner with it
    EXPECT_NEAR(info->scrollpos.y, 60, 1);
    EXPECT_EQ(engine::Application::lastOpenedURL(), before) << "the press that ended a drag opened the page";

    d.Drag(at, at + Vector2(0, 30), 3); // back down a little, ending beside the banner
    d.Tap(Vector2(400, 20));
    EXPECT_EQ(engine::Application::lastOpenedURL(), Global::productUrl) << "a tap after a drag was swallowed";
    engine::Application::SetOpenURLHandler(nullptr);
}

TEST_F(Shell, BannerWindowGeometryAndButtons) {
    const struct {
        float w, h, x, y, winH, adW, adH;
    } cases[] = {
        {1248, 780, 218, 214, 372, 800, 312},
        {780, 600, 0, (600 - 360) / 2.0f + 10, 360, 768, 299.52f},
        {812, 600, 0, (600 - 372) / 2.0f + 10, 372, 800, 312},
    };
    test::GuiDriver d([] {});
    KalteroAd ad;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w));
        Global::fWidth = c.w;
        Global::fHeight = c.h;
        ad.Show(); // outside a pass the window's rectangle is what was asked for
        EXPECT_FLOAT_EQ(ad.adWidth, c.adW);
        EXPECT_NEAR(ad.adHeight, c.adH, 1e-3);
        EXPECT_EQ(ad.windowHeight, static_cast<int>(c.winH));
        EXPECT_FLOAT_EQ(ad.windowRect.x, c.x);
        EXPECT_FLOAT_EQ(ad.windowRect.y, c.y);
        EXPECT_FLOAT_EQ(ad.windowRect.width, 812);
    }
}

TEST_F(Shell, BannerWindowOnceAndEitherButtonEndsTheBanner) {
    KalteroAd::bOffered = false;
    test::GuiDriver d([] {});
    Gui* g = StartMainScreen(d);
    EXPECT_TRUE(Global::bShowKalteroAd);
    EXPECT_STREQ(g->currentPage(), "banner");
    ASSERT_TRUE(d.Press("continue to the App"));
    d.Frame();
    EXPECT_FALSE(Global::bShowKalteroAd);
    EXPECT_STREQ(g->currentPage(), "home");
    // The next main screen decides the banner again; the window is not offered a second time.
    engine::SceneManager::CreateEmptyScene("next");
    Gui* again = StartMainScreen(d);
    EXPECT_TRUE(Global::bShowKalteroAd);
    EXPECT_STREQ(again->currentPage(), "home");
    // A login once made keeps the banner away.
    Global::SetQorvelLoginOk();
    engine::SceneManager::CreateEmptyScene("after-login");
    StartMainScreen(d);
    EXPECT_FALSE(Global::bShowKalteroAd);
}

TEST_F(Shell, FailingPageEndsThePassRestoresTheTransformAndIsLoggedOnce) {
    test::GuiDriver d([] {});
    Gui* g = StartMainScreen(d);
    int calls = 0;
    g->beforePage = [&] {
        ++calls;
        throw std::runtime_error("no text for the key \"x\"");
    };
    test::LogCapture log;
    d.Frame(3);
    EXPECT_GT(calls, 3); // every pass tried again
    int lines = 0;
    for (const auto& l : log.errors)
        lines += l.find("no text for the key") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(GUISizer::stack.empty());
    EXPECT_EQ(d.Find("Home", "Toolbar"), nullptr);
    g->beforePage = nullptr;
    d.Frame();
    EXPECT_NE(d.Find("Home", "Toolbar"), nullptr); // drawn again from the start
}

TEST_F(Shell, FadingMessageLastsFifteenSecondsWaitMessageCoversTheCanvas) {
    TolmiraDialog page;
    float alpha = 0;
    test::GuiDriver d([&] {
        page.FadeMessage();
        alpha = page.msgAlpha;
        if (alpha > 0) page.ShowWaitMsg();
    });
    page.msgAlpha = 1;
    Global::fWidth = 1248;
    Global::fHeight = 780;
    d.Frame(60 * 7); // 7 s
    EXPECT_NEAR(alpha, 1 - 7.0f / 15, 0.01f);
    const auto* wait = d.Find("Please wait...", "Label");
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->rect.width, 1248);
    EXPECT_FLOAT_EQ(wait->rect.height, 780);
    d.Frame(60 * 9);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(d.Find("Please wait...", "Label"), nullptr);
}

TEST_F(Shell, OnIOSTheToolbarFillsTheBottomAndThePageEndsAboveIt) {
    Global::bIsiOS = true;
    test::GuiDriver d([] {}, 1248, 780, 160);
    StartMainScreen(d);
    const Rect home = d.RectOf("Home", "Toolbar");
    EXPECT_FLOAT_EQ(home.y, 780 - 60);
    EXPECT_FLOAT_EQ(home.height, 60);
    EXPECT_FLOAT_EQ(d.RectOf("Help", "Toolbar").xMax(), 1248);
}

} // namespace
} // namespace sarnevo

// The viewer in-process, on the fixture catalogue: the neighbours of the picture shown are decoded
// before a swipe needs them, and the 3D button's hand-over record. Plus the text order the pages use.
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "gallery/Collate.h"
#include "gallery/GalIndex.h"
#include "gallery/Gallery.h"
#include "gallery/Home.h"
#include "shell/Data.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"
#include "shell/Lang.h"
#include "tests/gallery/PagesFixture.h"
#include "tests/support/GuiDriver.h"
#include "viewer/DentureControl.h"
#include "viewer/TransferParams.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sarnevo {
namespace {

using test::GuiDriver;

class ViewerInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        savedLanguage_ = engine::Application::systemLanguage();
        engine::Application::SetSystemLanguage("de");
        engine::Resources::SetRoot(test::MakePagesFixture());
        ForgetIcons();
        Global::SetData(Data());
        Global::setLang(Lang());
        Home::ForgetCaches();
        GalIndex::ForgetCaches();
        Global::fWidth = 1248;
        Global::fHeight = 780;
        Global::b3dMode = Global::bIn3DScene = false;
        Gallery::buildImageList = true;
        driver_ = std::make_unique<GuiDriver>([this] {
            if (gallery) gallery->Show(nullptr, "162", "Lückenhalter");
        });
        gallery = engine::GameObject::Create("viewer")->AddComponent<Gallery>();
        driver_->Frame(2);
    }
    void TearDown() override {
        driver_.reset();
        Global::b3dMode = false;
        TransferParams::Clear();
        engine::Resources::SetRoot(test::GeneratedAssets());
        ForgetIcons();
        Global::SetData(Data());
        engine::Application::SetSystemLanguage(savedLanguage_);
    }
    std::string Shown() const { return gallery->t ? gallery->t->resourcePath : ""; }
    const engine::ControlRecord* WithImage(std::string_view image) const {
        for (const auto& c : driver_->Controls())
            if (c.image == image) return &c;
        return nullptr;
    }
    void PressImage(std::string_view image) {
        const auto* c = WithImage(image);
        ASSERT_TRUE(c) << image;
        driver_->Tap(c->screenRect.center());
    }

    std::unique_ptr<GuiDriver> driver_;
    Gallery* gallery = nullptr;
    std::string savedLanguage_;
};

TEST_F(ViewerInProcess, NeighboursAreDecodedAheadSoASwipeShowsItsPictureAtOnce) {
    ASSERT_EQ(Shown(), "Gallery/a_pic.png");
    // The first picture of a gallery is decoded at once; both neighbours (the last one wrapping
    // around) go to the worker.
    EXPECT_EQ(gallery->loader().mainDecodes(), 1);
    ASSERT_TRUE(gallery->loader().WaitIdle(std::chrono::seconds(10)));
    driver_->Frame();
    EXPECT_TRUE(gallery->loader().Ready("b_pic.png"));
    EXPECT_TRUE(gallery->loader().Ready("d_corrupt.png"));
    // Swipes both ways: the frame that sees the finger lift already shows the neighbour, and nothing
    // was decoded on the main thread for it.
    const engine::Vector2 c(624, 390);
    driver_->Drag(c, c - engine::Vector2(300, 0));
    EXPECT_EQ(Gallery::pos, 1);
    EXPECT_EQ(Shown(), "Gallery/b_pic.png");
    ASSERT_TRUE(gallery->loader().WaitIdle(std::chrono::seconds(10)));
    driver_->Frame();
    driver_->Drag(c, c + engine::Vector2(300, 0));
    EXPECT_EQ(Shown(), "Gallery/a_pic.png");
    EXPECT_EQ(gallery->loader().mainDecodes(), 1);
    // Only the pictures around the one shown are kept.
    ASSERT_TRUE(gallery->loader().WaitIdle(std::chrono::seconds(10)));
    driver_->Frame();
    EXPECT_FALSE(gallery->loader().Known("c_missing.png"));
}

TEST_F(ViewerInProcess, ImagesOfOnePictureShareItsDecode) {
    Global::SetData(Data::FromTexts(
        R"({"1": {"Parent": "162", "Text": "t410LueckenhalterHerausnehmbar", "ImgImg": "a_pic.png"},
            "2": {"Parent": "162", "Text": "t418LueckenhalterFestsitzend", "ImgImg": "a_pic.png"},
            "3": {"Parent": "162", "Text": "t233Lingualbogen", "ImgImg": "b_pic.png"}})",
        R"({"01": {"Name": "001Prophylaxe", "Galleries": {"162": {"Text": "162Lueckenhalter", "Img": "x.png"}}}})"));
    Gallery::buildImageList = true;
    driver_->Frame(2);
    ASSERT_EQ(Shown(), "Gallery/a_pic.png");
    const engine::Texture2D* first = gallery->t.get();
    // Counted once everything queued so far is done: how many decodes the first gallery's pictures
    // took depends on the worker's speed, the swipe below must add none either way.
    ASSERT_TRUE(gallery->loader().WaitIdle(std::chrono::seconds(10)));
    driver_->Frame();
    const int main0 = gallery->loader().mainDecodes(), worker0 = gallery->loader().workerDecodes();
    EXPECT_TRUE(gallery->loader().Ready("b_pic.png")) << "the last image, the first one's neighbour";
    const engine::Vector2 c(624, 390);
    driver_->Drag(c, c - engine::Vector2(300, 0));
    ASSERT_EQ(Gallery::pos, 1);
    // The second image shows the very texture of the first, decoded nowhere again.
    EXPECT_EQ(gallery->t.get(), first);
    EXPECT_EQ(gallery->loader().mainDecodes(), main0);
    EXPECT_EQ(gallery->loader().workerDecodes(), worker0);
}

TEST_F(ViewerInProcess, ThreeDButtonFillsTheHandOverAndCoversTheViewerWhileTheHeadSceneLoads) {
    EXPECT_FALSE(WithImage("Logo/3d")); // the first image has no 3D view
    const struct {
        int pos;
        const char* image;
        const char* findings;
    } cases[] = {
        {1, "t418LueckenhalterFestsitzend", "6|0||21|11||"},
        {2, "t233Lingualbogen", "6|0||"},
        {3, "t246NanceHaltebogen", "6|0||21|11||21|xx||21|12||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        Global::b3dMode = false;
        gallery->bShowWaitMsg = false;
        TransferParams::param2 = "left over";
        TransferParams::bPatMode = true;
        Gallery::pos = c.pos;
        driver_->Frame();
        PressImage("Logo/3d");
        EXPECT_EQ(TransferParams::param1, c.findings);
        EXPECT_EQ(TransferParams::paramWindowTitle, "Lückenhalter - " + Global::GetLITitle(c.image));
        EXPECT_EQ(TransferParams::param2, "");
        EXPECT_FALSE(TransferParams::bPatMode);
        EXPECT_TRUE(Global::b3dMode);
        EXPECT_TRUE(gallery->bShowWaitMsg);
        driver_->Frame();
        EXPECT_TRUE(driver_->Find(Global::GetLStr("pleaseWait")));
    }
}

// Back from the 3D screen to the open viewer, the fingers still down are not a swipe; back to any
// other page the viewer's state stays as it was.
TEST_F(ViewerInProcess, TheWayBackFrom3DIgnoresTheTouchesStillDownOnlyWhenTheViewerIsOpen) {
    auto* dc = engine::GameObject::Create("3d screen")->AddComponent<DentureControl>();
    for (const bool imageView : {true, false}) {
        SCOPED_TRACE(imageView);
        Gui::bImageView = imageView;
        Gallery::initialTouch = false;
        Global::b3dMode = true;
        dc->Hide3DVisualization();
        EXPECT_FALSE(Global::b3dMode);
        EXPECT_EQ(Gallery::initialTouch, imageView);
    }
    Gui::bImageView = false;
    Global::bIn3DScene = Global::bBackTo2D = false;
}

TEST(Collate, BaseLettersFirstInBothLanguages) {
    const std::string saved = engine::Application::systemLanguage();
    for (const char* lang : {"de", "en"}) {
        SCOPED_TRACE(lang);
        engine::Application::SetSystemLanguage(lang);
        std::vector<std::string> words = {"Zahn",    "Azubi", "Ärger",  "oma",  "Öl",
                                          "Abdruck", "zahn",  "Brücke", "Bruch"};
        std::stable_sort(words.begin(), words.end(), Collate::Less);
        EXPECT_EQ(words, (std::vector<std::string>{"Abdruck", "Ärger", "Azubi", "Bruch", "Brücke", "Öl",
                                                   "oma", "zahn", "Zahn"}));
        const struct {
            const char* s;
            const char* prefix;
            bool starts;
        } prefixes[] = {{"Ärger", "A", true},  {"apfel", "A", true}, {"Öl", "O", true},
                        {"Bruch", "A", false}, {" Leer", " ", true}, {"Leer", " ", false},
                        {"Ärger", "Ä", true},  {"", "A", false},     {"Ab", "", true}};
        for (const auto& p : prefixes)
            EXPECT_EQ(Collate::StartsWithLetter(p.s, p.prefix), p.starts) << p.s << " / " << p.prefix;
        EXPECT_EQ(Collate::FirstCharacter("Ärger"), "Ä");
        EXPECT_EQ(Collate::FirstCharacter("A\u0308rger"),
                  "A\u0308"); // a combining mark stays with its letter
        EXPECT_EQ(Collate::FirstCharacter(""), "");
    }
    engine::Application::SetSystemLanguage(saved);
}

} // namespace
} // namespace sarnevo

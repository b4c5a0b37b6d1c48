// Pictures drawn at several pixels per canvas unit ("X/y@3x.png"): which file a path finds, the density
// the texture carries, and that the GUI sizes such a texture by its canvas size, not its pixels.
#include "engine/assets/Resources.h"
#include "engine/gui/GUILayout.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace {

class DensityDir : public ::testing::Test {
protected:
    void SetUp() override {
        previous = Resources::root();
        dir = fs::temp_directory_path() / ("sarnevo-density-" + std::to_string(::getpid()));
        fs::create_directories(dir / "Icons");
        Resources::SetRoot(dir);
    }
    void TearDown() override {
        Resources::SetRoot(previous);
        fs::remove_all(dir);
    }
    // A PNG of w x h pixels whose red channel tells the files apart.
    void Png(const std::string& rel, int w, int h, uint8_t mark) {
        Texture2D t(w, h, false);
        t.Fill({mark, 0, 0, 255});
        const auto png = t.EncodeToPNG();
        std::ofstream(dir / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    fs::path dir, previous;
};

TEST_F(DensityDir, APathFindsItsDenseFileAndCarriesTheDensity) {
    Png("Icons/only3@3x.png", 96, 48, 1);
    Png("Icons/both.png", 32, 16, 2);
    Png("Icons/both@3x.png", 96, 48, 3);
    Png("Icons/many@2x.png", 64, 32, 4);
    Png("Icons/many@3x.png", 96, 48, 5);
    Png("Icons/many@10x.png", 320, 160, 6); // compared as a number, not as text
    Png("Icons/nodigits@x.png", 8, 8, 7);
    Png("Icons/longer@3x.png", 9, 9, 8); // not a density of "long"
    Png("Icons/sign@-3x.png", 9, 9, 9);
    Png("Icons/jpeg@3x.jpg", 9, 9, 10); // only PNGs come in densities
    fs::create_directories(dir / "Icons/dir@3x.png");

    struct Case {
        const char* path;
        int mark; // 0: nothing loads
        int pixelsPerPoint;
        Vector2 points;
    };
    const Case cases[] = {
        {"Icons/only3", 1, 3, {32, 16}},    {"Icons/both", 2, 1, {32, 16}},
        {"Icons/many", 6, 10, {32, 16}},    {"Icons/nodigits", 0, 0, {}},
        {"Icons/long", 0, 0, {}},           {"Icons/sign", 0, 0, {}},
        {"Icons/jpeg", 0, 0, {}},           {"Icons/dir", 0, 0, {}},
        {"Icons/absent", 0, 0, {}},         {"../Icons/only3", 0, 0, {}},
        {"Icons/../Icons/only3", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto t = Resources::Load<Texture2D>(c.path);
        if (c.mark == 0) {
            EXPECT_FALSE(t);
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_EQ(t->GetPixel32(0, 0).r, c.mark) << "which file was read";
        EXPECT_EQ(t->pixelsPerPoint, c.pixelsPerPoint);
        EXPECT_EQ(t->pointSize(), c.points);
        EXPECT_TRUE(t->mipmap()) << "drawn smaller than its pixels, it needs its mip levels";
        if (c.pixelsPerPoint > 1) {
            EXPECT_EQ(t->filterMode, FilterMode::Trilinear);
            EXPECT_EQ(t->wrapMode, WrapMode::Clamp);
        }
        EXPECT_EQ(Resources::Load<Texture2D>(c.path), t) << "cached under the path asked for";
        EXPECT_EQ(Resources::PathOf(t.get()), std::string(c.path));
    }
}

// A 96 x 48 pixel texture at 3 pixels per unit lays out exactly as a 32 x 16 one at 1, wherever the
// GUI measures images: CalcSize, CalcHeight, LayoutContent (fitted down or not) and GUILayout.
TEST(GuiDensity, ADenseImageTakesTheRoomOfItsCanvasSize) {
    auto plain = std::make_shared<Texture2D>(32, 16, false);
    auto dense = std::make_shared<Texture2D>(96, 48, false);
    dense->pixelsPerPoint = 3;
    const ImagePosition positions[] = {ImagePosition::ImageLeft, ImagePosition::ImageAbove,
                                       ImagePosition::ImageOnly};
    const Rect boxes[] = {Rect(0, 0, 300, 100), Rect(0, 0, 20, 40), Rect(0, 0, 200, 12)};
    for (ImagePosition pos : positions) {
        GUIStyle s;
        s.padding = {3, 5, 2, 4};
        s.imagePosition = pos;
        s.wordWrap = true;
        SCOPED_TRACE(static_cast<int>(pos));
        const GUIContentRef a("Zurück", plain), b("Zurück", dense);
        EXPECT_EQ(s.CalcSize(b), s.CalcSize(a));
        EXPECT_FLOAT_EQ(s.CalcHeight(b, 120), s.CalcHeight(a, 120));
        for (const Rect& box : boxes) {
            Rect ia, ta, ib, tb;
            float wa = 0, wb = 0;
            s.LayoutContent(box, a, ia, ta, wa);
            s.LayoutContent(box, b, ib, tb, wb);
            EXPECT_EQ(ib, ia) << "image in a box of " << box.width << " x " << box.height;
            EXPECT_EQ(tb, ta);
        }
    }
    GUIStyle s;
    s.imagePosition = ImagePosition::ImageLeft;
    s.wordWrap = true;
    Rect ra, rb;
    sarnevo::test::GuiDriver gui([&] {
        GUILayout::BeginArea(Rect(0, 0, 400, 400));
        GUILayout::Label(GUIContentRef("ein längerer Text, der umbricht", plain), s, {GUILayout::Width(120)});
        ra = GUILayoutUtility::GetLastRect();
        GUILayout::Label(GUIContentRef("ein längerer Text, der umbricht", dense), s, {GUILayout::Width(120)});
        rb = GUILayoutUtility::GetLastRect();
        GUILayout::EndArea();
    });
    EXPECT_FLOAT_EQ(rb.height, ra.height) << "wrapped layout measures the image in units";
    EXPECT_EQ(ra.width, 120);
    // The drawn quad of the dense image is 32 x 16 units on the unscaled screen.
    int quads = 0;
    for (const DrawCommand& c : gui.Drawn().commands)
        if (c.texture == dense) {
            ++quads;
            EXPECT_FLOAT_EQ(c.rect.width, 32);
            EXPECT_FLOAT_EQ(c.rect.height, 16);
        }
    EXPECT_EQ(quads, 1);
}

} // namespace

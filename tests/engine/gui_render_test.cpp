// The GPU renderer and the CPU rasteriser of the draw list agree on what the GUI drew: texture
// orientation (backgrounds, glyph atlases), tint, clipping, alpha-only glyphs.
#include "engine/core/Engine.h"
#include "engine/gui/DrawListRaster.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIPasses.h"
#include "engine/platform/headless/Headless.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace engine;

namespace {

TEST(GuiRender, GpuPictureMatchesTheDrawListRasterisedOnTheCpu) {
    constexpr int W = 320, H = 200;
    std::string err;
    ASSERT_TRUE(Headless::Open(W, H, 160, &err)) << "no headless GPU: " << err;
    // Red on top, green at the bottom: a texture upside down shows at once.
    auto tex = std::make_shared<Texture2D>(2, 2, false);
    tex->filterMode = FilterMode::Point;
    tex->SetPixel(0, 1, Color(1, 0, 0));
    tex->SetPixel(1, 1, Color(1, 0, 0));
    tex->SetPixel(0, 0, Color(0, 1, 0));
    tex->SetPixel(1, 0, Color(0, 1, 0));
    tex->Apply(false);
    GUIStyle big = GUI::DefaultSkin()->label;
    big.fontSize = 60;
    big.normal.textColor = Color::white();
    const bool wasInstalled = GUI::installed();
    GUI::Install();
    const int cb = GUIPasses::AddCallback([&] {
        GUI::DrawTexture(Rect(10, 10, 100, 100), tex);
        GUI::BeginGroup(Rect(120, 10, 190, 120));
        GUI::Label(Rect(0, 0, 300, 100), "Hä", big); // clipped at the group's right edge
        GUI::EndGroup();
        GUI::color = Color(1, 1, 1, 0.5f);
        GUI::Box(Rect(10, 140, 300, 50), "halb");
    });
    Engine::Frame(1.0f / 60);
    const Image gpu = Headless::ReadPixels();
    const auto cpu = RasterizeDrawList(CurrentDrawList(), W, H, Color::black());
    GUIPasses::RemoveCallback(cb);
    if (!wasInstalled) GUI::Uninstall();
    Headless::Close();
    ASSERT_EQ(gpu.width, W);
    if (std::getenv("SARNEVO_GUI_RENDER_DUMP")) {
        gpu.SavePNG("/tmp/gui_render_gpu.png");
        WritePNG("/tmp/gui_render_cpu.png", W, H, reinterpret_cast<const uint8_t*>(cpu.data()));
    }
    // Compare the two pictures; glyph edges may differ by filtering, so count the pixels that differ much.
    int far = 0, lit = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Color32 g = gpu.At(x, H - 1 - y),
                          c = cpu[static_cast<size_t>(y) * W + static_cast<size_t>(x)];
            const int d = std::abs(g.r - c.r) + std::abs(g.g - c.g) + std::abs(g.b - c.b);
            far += d > 90;
            lit += c.r > 200 && c.g > 200;
        }
    EXPECT_LT(far, W * H / 100) << "more than 1% of the pixels differ clearly";
    EXPECT_GT(lit, 200) << "the glyphs are drawn";
    const Color32 top = gpu.At(60, H - 1 - 20), bottom = gpu.At(60, H - 1 - 100);
    EXPECT_GT(top.r, 200);
    EXPECT_LT(top.g, 60);
    EXPECT_GT(bottom.g, 200);
    EXPECT_LT(bottom.r, 60);
}

} // namespace

namespace {

TEST(GuiRender, DriverPressesAndTheGpuDrawsWithTheHeadlessBackendOpen) {
    std::string err;
    ASSERT_TRUE(Headless::Open(400, 300, 160, &err)) << "no headless GPU: " << err;
    int presses = 0;
    {
        sarnevo::test::GuiDriver gui([&] {
            if (GUI::Button(Rect(50, 50, 200, 60), "Speichern")) ++presses;
        });
        EXPECT_EQ(gui.width(), 400);
        EXPECT_TRUE(gui.Press("Speichern"));
        EXPECT_EQ(presses, 1);
        const Image img = Headless::ReadPixels();
        const Color32 inside = img.At(60, 300 - 1 - 80), outside = img.At(350, 300 - 1 - 250);
        EXPECT_NE(inside, outside) << "the button's background is on the GPU picture";
    }
    Headless::Close();
}

} // namespace

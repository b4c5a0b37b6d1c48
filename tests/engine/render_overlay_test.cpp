// What goes over the 3D view: the full-screen overlay image and the GUI's draw list.
#include "tests/engine/render_fixture.h"

#include "engine/render/OverlayImage.h"

namespace sarnevo::test {
namespace {

using engine::Color32;

std::shared_ptr<engine::Texture2D> Tex(int w, int h, Color32 c) {
    auto t = std::make_shared<engine::Texture2D>(w, h, false);
    t->Fill(c);
    t->Apply();
    return t;
}

engine::DrawCommand Cmd(engine::Rect rect, engine::Color color,
                        std::shared_ptr<engine::Texture2D> tex = nullptr, engine::Rect uv = {0, 0, 1, 1},
                        engine::Rect clip = {}, bool alphaOnly = false) {
    engine::DrawCommand c;
    c.rect = rect;
    c.color = color;
    c.texture = std::move(tex);
    c.uv = uv;
    c.clip = clip;
    c.alphaOnlyTexture = alphaOnly;
    return c;
}

// Image rows count from the bottom; the draw list's from the top.
Color32 AtTopLeft(const engine::Image& img, int x, int yFromTop) {
    return img.At(x, img.height - 1 - yFromTop);
}

TEST_F(RenderTest, OverlayImageCoversTheViewKeepingItsAspectWhenAsked) {
    AddCamera("Camera", {0, 0, 1, 1});
    auto* go = engine::GameObject::Create("warten");
    auto* overlay = go->AddComponent<engine::OverlayImage>();
    overlay->texture = Tex(4, 2, {255, 0, 0, 255}); // twice as wide as high, on a 4:3 screen
    struct Case {
        bool enabled, keepAspect;
        bool centreRed, topRed;
    } cases[] = {{true, true, true, false}, {true, false, true, true}, {false, true, false, false}};
    for (const Case& c : cases) {
        overlay->enabled = c.enabled;
        overlay->keepAspect = c.keepAspect;
        const engine::Image img = Render();
        EXPECT_EQ(Center(img).r > 250, c.centreRed) << c.enabled << c.keepAspect << Str(Center(img));
        EXPECT_EQ(img.At(W / 2, H - 5).r > 250, c.topRed)
            << c.enabled << c.keepAspect << Str(img.At(W / 2, H - 5));
    }
    // Letterboxed: 160 wide, 80 high, centred.
    overlay->enabled = true;
    overlay->keepAspect = true;
    const engine::Image img = Render();
    EXPECT_GT(img.At(W / 2, 21).r, 250);
    EXPECT_LT(img.At(W / 2, 18).r, 5);
}

TEST_F(RenderTest, DrawListQuadsLandWherePlacedInOrderClippedAndOverThe3DView) {
    AddCamera("Camera", {0, 0, 0, 1});
    AddQuad("Unlit/Texture", {1, 0, 0, 1}, {0, 0, 0}, 2); // red in the centre
    auto& list = engine::CurrentDrawList();
    list.Add(Cmd({10, 10, 20, 20}, {0, 1, 0, 1}));
    list.Add(Cmd({20, 20, 20, 20}, {0, 0, 1, 1})); // over the green one's corner
    list.Add(Cmd({110, 0, 50, 50}, {1, 1, 1, 1}, nullptr, {0, 0, 1, 1}, {120, 10, 10, 10}));
    list.Add(Cmd({W / 2 - 4.0f, H / 2 - 4.0f, 8, 8}, {1, 1, 0, 0.5f})); // half over the red quad
    const engine::Image img = Render();
    EXPECT_EQ(AtTopLeft(img, 12, 12), (Color32{0, 255, 0, 255})) << Str(AtTopLeft(img, 12, 12));
    EXPECT_EQ(AtTopLeft(img, 25, 25), (Color32{0, 0, 255, 255})) << "later commands draw over earlier ones";
    EXPECT_EQ(AtTopLeft(img, 125, 15), (Color32{255, 255, 255, 255})) << "inside the clip";
    EXPECT_LT(AtTopLeft(img, 115, 15).r, 5) << "left of the clip";
    EXPECT_LT(AtTopLeft(img, 125, 5).r, 5) << "above the clip";
    EXPECT_LT(AtTopLeft(img, 125, 25).r, 5) << "below the clip";
    const Color32 mixed = AtTopLeft(img, W / 2, H / 2);
    EXPECT_EQ(mixed.r, 255) << Str(mixed);
    EXPECT_NEAR(mixed.g, 128, 3) << Str(mixed);
}

TEST_F(RenderTest, DrawListTexturesUseTheirCoordinatesAndGlyphAlpha) {
    AddCamera("Camera", {0, 0, 0, 1});
    // Left texel red, right texel green; the glyph atlas's colour is ignored, only its alpha counts.
    auto tex = std::make_shared<engine::Texture2D>(2, 1, false);
    tex->filterMode = engine::FilterMode::Point;
    tex->SetPixel32(0, 0, {255, 0, 0, 255});
    tex->SetPixel32(1, 0, {0, 255, 0, 255});
    tex->Apply();
    auto glyphs = Tex(2, 2, {255, 0, 0, 255});
    auto& list = engine::CurrentDrawList();
    list.Add(Cmd({0, 0, 40, 20}, {1, 1, 1, 1}, tex));
    list.Add(Cmd({0, 40, 40, 20}, {1, 1, 1, 1}, tex, {0.5f, 0, 0.5f, 1})); // the right half only
    list.Add(Cmd({60, 40, 20, 20}, {0, 0, 1, 1}, glyphs, {0, 0, 1, 1}, {}, true));
    const engine::Image img = Render();
    EXPECT_EQ(AtTopLeft(img, 5, 10), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(AtTopLeft(img, 35, 10), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(AtTopLeft(img, 5, 50), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(AtTopLeft(img, 70, 50), (Color32{0, 0, 255, 255}));
    // The renderer reads the list and leaves it to the GUI, which clears it.
    EXPECT_EQ(list.commands.size(), 3u);
}

} // namespace
} // namespace sarnevo::test

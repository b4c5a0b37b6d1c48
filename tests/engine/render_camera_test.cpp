// Cameras: clear flags, background, culling masks, depth order, viewport and clip planes.
#include "tests/engine/render_fixture.h"

namespace sarnevo::test {
namespace {

using engine::CameraClearFlags;
using engine::Color32;

// Renders small scenes to an image and reads single pixels to see what each camera drew. A test
// adds cameras and flat quads, keeps the pointers, and changes settings between calls of Render(),
// so one scene serves several cases. The quads lie around the origin, 5 units in front of the
// camera, and a smaller z is nearer. Most colours are compared with a tolerance of 3 to allow for
// rounding.
TEST_F(RenderTest, SolidColorClearShowsBackgroundAndUnlitColourIsExact) {
    AddCamera("Camera", {0.2f, 0.4f, 0.6f, 1});
    AddQuad("Unlit/Texture", {1, 0, 0, 1}, {0, 0, 0}, 1);
    const engine::Image img = Render();
    // 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153. The pixel is close to the corner, outside
    // the quad, so it shows the background.
    EXPECT_LE(ColorDistance(img.At(2, 2), {51, 102, 153, 255}), 3) << Str(img.At(2, 2));
    EXPECT_LE(ColorDistance(Center(img), {255, 0, 0, 255}), 3) << Str(Center(img));
}

TEST_F(RenderTest, NoCameraLeavesTheScreenBlack) {
    AddQuad("Unlit/Texture", {1, 0, 0, 1}, {0, 0, 0});
    const engine::Image img = Render();
    // The distance must be exactly 0: with no camera nothing is blended or shaded that could
    // round.
    EXPECT_EQ(ColorDistance(Center(img), {0, 0, 0, 255}), 0);
}

TEST_F(RenderTest, CullingMaskSelectsLayers) {
    auto* cam = AddCamera();
    // The quads are 1.5 wide and centred at -1.2 and 1.2, so a gap of 0.9 keeps them apart and
    // each sample point below belongs to one of them.
    auto* onDefault = AddQuad("Unlit/Texture", {1, 0, 0, 1}, {-1.2f, 0, 0}, 1.5f);
    auto* onIvories = AddQuad("Unlit/Texture", {0, 1, 0, 1}, {1.2f, 0, 0}, 1.5f);
    // NameToLayer gives a layer index for the object, while GetMask gives the bits for the
    // camera's mask; the two are not interchangeable.
    onDefault->layer = engine::LayerMask::NameToLayer("Default");
    onIvories->layer = engine::LayerMask::NameToLayer("Ivories");
    struct Case {
        int mask;
        bool red, green;
    } cases[] = {{~0, true, true},
                 {engine::LayerMask::GetMask({"Default"}), true, false},
                 {engine::LayerMask::GetMask({"Ivories"}), false, true},
                 {0, false, false}};
    for (const Case& c : cases) {
        cam->cullingMask = c.mask;
        const engine::Image img = Render();
        const Color32 left = img.At(W / 2 - 30, H / 2), right = img.At(W / 2 + 30, H / 2);
        EXPECT_EQ(left.r > 200, c.red) << "mask " << c.mask << " left " << Str(left);
        EXPECT_EQ(right.g > 200, c.green) << "mask " << c.mask << " right " << Str(right);
    }
}

// Two cameras the way the transparent-head mode uses them: the first draws background and one layer,
// the second clears only depth and draws another layer on top, even where that is farther away.
TEST_F(RenderTest, CamerasRenderInDepthOrderWithTheirClearFlags) {
    auto* second = AddCamera("Second", {0, 0, 1, 1});
    auto* main = AddCamera("Main", {1, 1, 0, 1});
    // The lower depth draws first, so Second lays down blue and the near quad before Main runs.
    second->depth = -1;
    main->depth = 0;
    auto* nearQuad = AddQuad("Unlit/Texture", {1, 0, 0, 1}, {0, 0, -1}, 1);
    AddQuad("Unlit/Texture", {0, 1, 0, 1}, {0, 0, 1}, 2); // far, on Default
    nearQuad->layer = engine::LayerMask::NameToLayer("Ivories");
    second->cullingMask = engine::LayerMask::GetMask({"Ivories"});
    main->cullingMask = engine::LayerMask::GetMask({"Default"});

    struct Case {
        CameraClearFlags mainFlags;
        Color32 corner, center;
    } cases[] = {
        {CameraClearFlags::SolidColor, {255, 255, 0, 255}, {0, 255, 0, 255}}, // main wipes the second's work
        {CameraClearFlags::Depth, {0, 0, 255, 255}, {0, 255, 0, 255}},        // far quad over the near one
        {CameraClearFlags::Nothing, {0, 0, 255, 255}, {255, 0, 0, 255}},      // depth kept: near one wins
    };
    for (const Case& c : cases) {
        main->clearFlags = c.mainFlags;
        const engine::Image img = Render();
        // The corner lies outside both quads and so shows whose background survived: yellow from
        // Main or blue from Second.
        EXPECT_LE(ColorDistance(img.At(1, 1), c.corner), 3)
            << static_cast<int>(c.mainFlags) << " corner " << Str(img.At(1, 1));
        EXPECT_LE(ColorDistance(Center(img), c.center), 3)
            << static_cast<int>(c.mainFlags) << " centre " << Str(Center(img));
    }
    // Order is by depth, not by creation.
    main->clearFlags = CameraClearFlags::Depth;
    // Second now draws after Main. It clears colour as well as depth, so Main's green quad is gone
    // and only blue with the red quad remains.
    second->depth = 1;
    const engine::Image img = Render();
    EXPECT_LE(ColorDistance(Center(img), {255, 0, 0, 255}), 3) << Str(Center(img));
    EXPECT_LE(ColorDistance(img.At(1, 1), {0, 0, 255, 255}), 3) << Str(img.At(1, 1));
}

TEST_F(RenderTest, FieldOfViewAndClipPlanes) {
    auto* cam = AddCamera();
    AddQuad("Unlit/Texture", {1, 1, 1, 1}, {0, 0, 0}, 2);
    // At distance 5 a 2-unit quad fills 2 / (2 * 5 * tan(fov / 2)) of the height.
    auto coveredRows = [&] {
        const engine::Image img = Render();
        int rows = 0;
        // Counts the bright pixels in the middle column, which gives the quad's height in rows.
        for (int y = 0; y < H; ++y)
            rows += img.At(W / 2, y).r > 128;
        return rows;
    };
    cam->fieldOfView = 60;
    // 2 / (10 * tan 30°) is about 0.35 of the height. Half the field of view below gives about
    // 0.75. Edge pixels may fall either way, hence the tolerance of 2 rows.
    const float expected60 = 2.0f / (10.0f * std::tan(30 * engine::Mathf::Deg2Rad)) * H;
    EXPECT_NEAR(coveredRows(), expected60, 2);
    cam->fieldOfView = 30;
    const float expected30 = 2.0f / (10.0f * std::tan(15 * engine::Mathf::Deg2Rad)) * H;
    EXPECT_NEAR(coveredRows(), expected30, 2);
    // The quad is at distance 5, so a far plane at 4.5 cuts it off entirely.
    cam->farClipPlane = 4.5f;
    EXPECT_EQ(coveredRows(), 0);
    // The far plane goes back first. If it stayed at 4.5 the quad would be missing anyway, and the
    // near plane at 5.5 would prove nothing.
    cam->farClipPlane = 100;
    cam->nearClipPlane = 5.5f;
    EXPECT_EQ(coveredRows(), 0);
}

TEST_F(RenderTest, ViewportRectLimitsCameraAndClear) {
    auto* cam = AddCamera("Camera", {0, 1, 0, 1});
    // The rectangle is in fractions of the screen: it starts halfway across and covers the right
    // half at full height.
    cam->rect = {0.5f, 0, 0.5f, 1};
    const engine::Image img = Render();
    // The left half must stay black, which shows that the clear is limited to the rectangle and
    // not just the drawing.
    EXPECT_LE(ColorDistance(img.At(W / 4, H / 2), {0, 0, 0, 255}), 3);
    EXPECT_LE(ColorDistance(img.At(3 * W / 4, H / 2), {0, 255, 0, 255}), 3);
}

} // namespace
} // namespace sarnevo::test

// The generated head scene through the renderer: the head hides the teeth, the transparent-head set-up
// of two cameras shows them through it, and the busy indicator covers the view.
#include "tests/engine/render_fixture.h"

#include "engine/assets/GltfLoader.h"
#include "engine/assets/Resources.h"
#include "engine/render/OverlayImage.h"
#include "engine/render/Renderer.h"

namespace sarnevo::test {
namespace {

using engine::Color32;

TEST_F(RenderTest, HeadSceneShowsTheTeethThroughATransparentHeadAndTheBusyIndicatorOverAll) {
    ASSERT_TRUE(engine::Headless::Resize(320, 200));
    engine::Scene& scene = engine::SceneManager::CreateEmptyScene("brenvik");
    auto file = engine::Resources::Locate("Scenes/brenvik", {".glb"});
    ASSERT_TRUE(file) << "the generated scene is missing below " << engine::Resources::root();
    ASSERT_TRUE(engine::LoadGltfScene(*file, scene).ok());
    auto* main = engine::Camera::main();
    ASSERT_TRUE(main);
    auto* second = scene.FindAny("SecondCam")->GetComponent<engine::Camera>();
    auto* head = scene.FindAny("man_head")->GetComponent<engine::MeshRenderer>();
    auto* tooth = scene.FindAny("11_Master");
    ASSERT_TRUE(second && head && tooth);
    // Aim at the upper front tooth.
    main->transform()->SetPosition(tooth->transform()->position() + engine::Vector3(0, 0, -60));
    main->transform()->SetRotation(engine::Quaternion(1, 0, 0, 0));
    main->fieldOfView = 20;
    const engine::Vector3 p =
        main->WorldToScreenPoint(tooth->GetComponent<engine::MeshRenderer>()->worldBounds().center);
    const int tx = static_cast<int>(p.x), ty = static_cast<int>(p.y);

    const Color32 bg = Render().At(2, 2);
    const Color32 solid = Render().At(tx, ty);
    head->enabled = false;
    const Color32 bare = Render().At(tx, ty);
    head->enabled = true;
    EXPECT_GT(ColorDistance(solid, bg), 30) << "the head is drawn: " << Str(solid);
    EXPECT_GT(ColorDistance(solid, bare), 30)
        << "the head hides the tooth: " << Str(solid) << " vs " << Str(bare);

    // The transparent head: the second camera draws the teeth first, the main one clears only depth and
    // blends the head over them, writing depth so that the head's own far side stays hidden.
    second->enabled = true;
    second->fieldOfView = main->fieldOfView; // the touch camera keeps the two alike
    main->cullingMask = engine::LayerMask::GetMask({"Default"});
    main->clearFlags = engine::CameraClearFlags::Depth;
    for (auto& m : head->materials()) {
        m->shader = engine::Shader::Find("Transparent/VertexLit with Z");
        m->color = {1, 1, 1, 0.2f};
    }
    const Color32 through = Render().At(tx, ty);
    if (std::getenv("SARNEVO_TEST_SHOTS"))
        engine::Headless::SaveScreenshot("render_headscene_transparent.png");
    EXPECT_LT(ColorDistance(through, bare), ColorDistance(solid, bare) / 2)
        << "mostly the tooth shows: " << Str(through) << " tooth " << Str(bare) << " head " << Str(solid);
    EXPECT_GT(ColorDistance(through, bare), 3) << "but the head still tints it";

    auto* busy = scene.FindAny("warten")->GetComponent<engine::OverlayImage>();
    ASSERT_TRUE(busy && busy->texture);
    const Color32 under = Render().At(160, 100);
    busy->enabled = true;
    const Color32 centre = Render().At(160, 100);
    const engine::Color img = busy->texture->GetPixelBilinear(0.5f, 0.5f) * busy->color;
    auto mix = [&](float src, uint8_t dst) {
        return static_cast<uint8_t>(std::lround((src * img.a + dst / 255.0f * (1 - img.a)) * 255));
    };
    const Color32 expected{mix(img.r, under.r), mix(img.g, under.g), mix(img.b, under.b), 255};
    EXPECT_LE(ColorDistance(centre, expected), 24) << Str(centre) << " vs " << Str(expected);
}

// The head scene read ahead and its textures handed to the GPU while another page shows: its first
// frame draws the same picture as a scene loaded on the spot, and uploads no texture of its own.
TEST_F(RenderTest, AHeadSceneUploadedAheadDrawsItsFirstFrameWithoutUploading) {
    ASSERT_TRUE(engine::Headless::Resize(320, 200));
    auto file = engine::Resources::Locate("Scenes/brenvik", {".glb"});
    ASSERT_TRUE(file) << "the generated scene is missing below " << engine::Resources::root();
    auto load = [&] {
        engine::Scene& scene = engine::SceneManager::CreateEmptyScene("brenvik");
        return engine::LoadGltfScene(*file, scene).ok();
    };
    ASSERT_TRUE(load());
    const engine::Image onTheSpot = Render();
    engine::SceneManager::UnloadAll();
    engine::Resources::Clear();

    ASSERT_TRUE(engine::PreloadGltf("Scenes/brenvik"));
    engine::FinishPreloads();
    const engine::GpuStats idle = engine::Renderer::gpuStats();
    int calls = 0;
    while (engine::UploadPreloaded("Scenes/brenvik", 4.0))
        ASSERT_LT(++calls, 10000);
    const engine::GpuStats ahead = engine::Renderer::gpuStats();
    EXPECT_GT(ahead.textures, idle.textures + 5) << "the scene's textures went up ahead";
    ASSERT_TRUE(load());
    const engine::Image first = Render();
    EXPECT_EQ(engine::Renderer::gpuStats().textures, ahead.textures);
    ASSERT_EQ(first.pixels.size(), onTheSpot.pixels.size());
    EXPECT_TRUE(first.pixels == onTheSpot.pixels) << "the same picture";
}

} // namespace
} // namespace sarnevo::test

// The headless backend as tests and tools use it: opening with bad sizes, resizing and rotating,
// screenshots that read back the right way up, and scripted runs with screenshot series.
#include "tests/engine/render_fixture.h"

#include "engine/assets/Texture2D.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/GL.h"

#include <filesystem>
#include <fstream>

namespace sarnevo::test {
namespace {

using engine::Color32;

std::filesystem::path TempDir(const std::string& name) {
    auto d = std::filesystem::temp_directory_path() /
             ("sarnevo-headless-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

std::shared_ptr<engine::Texture2D> LoadPng(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return engine::DecodeImage(bytes);
}

TEST(HeadlessOpen, RefusesUnusableSizesWithAReason) {
    const struct {
        int w, h;
        float dpi;
    } bad[] = {{0, 100, 160}, {100, -1, 160}, {20000, 10, 160}, {100, 100, 0}, {100, 100, -3}};
    for (auto& b : bad) {
        std::string err;
        EXPECT_FALSE(engine::Headless::Open(b.w, b.h, b.dpi, &err)) << b.w << "x" << b.h << " @" << b.dpi;
        EXPECT_FALSE(err.empty());
    }
}

TEST_F(RenderTest, ResizeAndRotationUpdateTheScreen) {
    EXPECT_EQ(engine::Screen::width(), W);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
    ASSERT_TRUE(engine::Headless::Resize(H, W));
    EXPECT_EQ(engine::Screen::width(), H);
    EXPECT_EQ(engine::Screen::height(), W);
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
    AddCamera("Camera", {1, 1, 1, 1});
    const engine::Image img = Render();
    EXPECT_EQ(img.width, H);
    EXPECT_EQ(img.height, W);
    EXPECT_EQ(img.At(H - 1, W - 1), (Color32{255, 255, 255, 255}));
    // Open with another size and density while open: the same context, new metrics.
    ASSERT_TRUE(engine::Headless::Open(W, H, 320));
    EXPECT_EQ(engine::Screen::width(), W);
    EXPECT_FLOAT_EQ(engine::Screen::dpi(), 320);
}

TEST_F(RenderTest, TheFramebufferFollowsScreenMetricsSetByOthers) {
    AddCamera("Camera", {0, 1, 0, 1});
    engine::Screen::SetMetrics(200, 90, 160); // what a GUI test sets up for its canvas
    const engine::Image img = Render();
    ASSERT_EQ(img.width, 200);
    ASSERT_EQ(img.height, 90);
    EXPECT_EQ(img.At(199, 89), (Color32{0, 255, 0, 255}));
    engine::Screen::SetMetrics(99999, 90, 160); // beyond the GPU: the last good size stays
    EXPECT_EQ(Render().width, 200);
    EXPECT_EQ(engine::Screen::width(), 200);
}

TEST_F(RenderTest, ScreenshotsAreOpaqueAndTheRightWayUp) {
    auto* cam = AddCamera("Camera", {0, 0, 0, 0}); // a transparent background still gives an opaque file
    (void)cam;
    engine::DrawCommand topLeft;
    topLeft.rect = {0, 0, 10, 10};
    topLeft.color = {1, 0, 0, 1};
    engine::CurrentDrawList().Add(topLeft);
    Render();
    const auto dir = TempDir("shot");
    std::string err;
    ASSERT_TRUE(engine::Headless::SaveScreenshot((dir / "a.png").string(), &err)) << err;
    auto png = LoadPng(dir / "a.png");
    ASSERT_TRUE(png);
    ASSERT_EQ(png->width(), W);
    // Textures keep the bottom row first, so the top-left corner is row height - 1.
    EXPECT_EQ(png->GetPixel32(2, H - 3), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(png->GetPixel32(2, 2), (Color32{0, 0, 0, 255}));
    EXPECT_FALSE(engine::Headless::SaveScreenshot((dir / "missing" / "b.png").string(), &err));
    EXPECT_NE(err.find("b.png"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, ScriptedRunWritesTheSeriesAndTheLastFrame) {
    AddCamera("Camera", {0, 0, 0, 1});
    auto script =
        engine::InputScript::Parse("2 touch 0 began 10 10\n3 touch 0 ended 10 10\n4 resize 100 60\n");
    ASSERT_TRUE(script);
    std::vector<int> touchesSeen;
    const auto dir = TempDir("series");
    engine::Headless::RunOptions o;
    o.frames = 4;
    o.screenshot = (dir / "out.png").string();
    o.screenshotEvery = 2;
    o.script = &*script;
    o.beforeFrame = [&](int) { touchesSeen.push_back(engine::Input::touchCount()); };
    std::string err;
    ASSERT_TRUE(engine::Headless::Run(o, &err)) << err;
    EXPECT_TRUE(std::filesystem::exists(dir / "out-0002.png"));
    EXPECT_TRUE(std::filesystem::exists(dir / "out-0004.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "out-0003.png"));
    auto last = LoadPng(dir / "out.png");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width(), 100) << "the resize of frame 4 applies before it renders";
    // Before frame f runs, touchCount shows what frame f - 1 saw.
    EXPECT_EQ(touchesSeen, (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(engine::Headless::SeriesPath("a/b.c/shot", 7), "a/b.c/shot-0007.png");
    std::filesystem::remove_all(dir);
}

// A frame's pixels are done when the frame returns, as after a window's buffer swap: a fence set
// after the last draw is already signalled, without waiting for it. A frame that only queued its work
// would leave the heavy blended fill below still being rasterised.
TEST_F(RenderTest, EachFrameIsFinishedWhenItReturns) {
    ASSERT_TRUE(engine::Headless::Resize(1600, 1200));
    AddCamera("Camera", {0, 0, 0, 1});
    for (int i = 0; i < 60; ++i) {
        engine::DrawCommand quad;
        quad.rect = {0, 0, 1600, 1200};
        quad.color = {1, 0.5f, 0.25f, 0.05f};
        engine::CurrentDrawList().Add(quad);
    }
    GLsync fence = nullptr;
    // Runs after the renderer's own present hook, so the fence follows every draw of the frame.
    const engine::Engine::HookId id = engine::Engine::AddHook(engine::Engine::Stage::Present, [&] {
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    });
    for (int frame = 0; frame < 3; ++frame) {
        engine::Engine::Frame(1.0f / 60);
        ASSERT_NE(fence, nullptr);
        GLint status = 0;
        glGetSynciv(fence, GL_SYNC_STATUS, sizeof status, nullptr, &status);
        EXPECT_EQ(status, GL_SIGNALED) << "frame " << frame;
        glDeleteSync(fence);
        fence = nullptr;
    }
    engine::Engine::RemoveHook(id);
}

} // namespace
} // namespace sarnevo::test

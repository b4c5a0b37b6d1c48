// The window backend driven through SDL's offscreen video driver: no display needed, real SDL events.
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/sdl/Window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

namespace sarnevo::test {
namespace {

using engine::TouchPhase;

// Runs the real window loop for a fixed number of frames and feeds it SDL events from the hook
// before each frame. A step pushes events, and a step two frames later copies what Input or Screen
// shows into local variables. Those are checked after the loop has returned. Input, the scene
// manager and the SDL driver variable are process-wide, so the fixture sets them up before each
// test and clears them afterwards.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads this variable when its video part starts, so it has to be set before
        // Window::Run.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Input::Reset();
        engine::SceneManager::CreateEmptyScene("window-test");
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        engine::SceneManager::UnloadAll();
        engine::Input::Reset();
    }
    // Runs the window; step f runs before frame f. Events pushed there are taken at the start of frame
    // f + 1, so step f + 2 sees what they did.
    bool RunSteps(std::map<int, std::function<void()>> steps, int frames, std::string* error) {
        engine::Window::Options o;
        o.width = 320;
        o.height = 200;
        o.frames = frames;
        o.beforeFrame = [&](int f) {
            // Frames without a step run untouched.
            if (auto it = steps.find(f); it != steps.end()) it->second();
        };
        // Run returns only when its frames are done, so the hook may refer to the local steps.
        return engine::Window::Run(o, error);
    }
    // SDL copies the event into its queue, so the local may go out of scope at once.
    static void Push(SDL_Event e) { SDL_PushEvent(&e); }
    static SDL_Event Mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union: motion and button share memory, so only the part that matches the
        // type may be filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            // Marks the motion as a drag with the left button held.
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }
};

TEST_F(WindowTest, MouseKeysTouchesAndResizeReachInputAndScreen) {
    std::vector<engine::Touch> afterDown, afterMove, afterCtrl, afterFinger, afterLift;
    bool escape = false;
    int resizedW = 0, resizedH = 0;
    std::string err;
    const bool ok = RunSteps(
        {
            {1, [] { Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 50)); }},
            {3,
             [&] {
                 // The press pushed before frame 1 is taken at the start of frame 2, so it is
                 // visible here. The copy is made before the next event is pushed.
                 afterDown = engine::Input::touches();
                 Push(Mouse(SDL_MOUSEMOTION, 120, 40));
             }},
            {5,
             [&] {
                 afterMove = engine::Input::touches();
                 Push(Mouse(SDL_MOUSEBUTTONUP, 120, 40));
                 SDL_Event k{};
                 k.type = SDL_KEYDOWN;
                 k.key.keysym.sym = SDLK_ESCAPE;
                 Push(k);
             }},
            {7,
             [&] {
                 escape = engine::Input::GetKeyDown(engine::KeyCode::Escape);
                 // The modifier state is global in SDL and not part of the mouse event. It has to
                 // be set by the time the window handles the press in the next frame.
                 SDL_SetModState(KMOD_LCTRL);
                 Push(Mouse(SDL_MOUSEBUTTONDOWN, 160, 100));
             }},
            {9,
             [&] {
                 afterCtrl = engine::Input::touches();
                 Push(Mouse(SDL_MOUSEBUTTONUP, 160, 100));
                 SDL_SetModState(KMOD_NONE);
             }},
            {11,
             [&] {
                 SDL_Event f{};
                 f.type = SDL_FINGERDOWN;
                 f.tfinger.fingerId = 77;
                 // SDL gives finger positions as fractions of the window, measured from the top
                 // left.
                 f.tfinger.x = 0.25f;
                 f.tfinger.y = 0.75f;
                 Push(f);
                 // The same event is pushed again as a lift, so down and up are taken in one
                 // frame. Step 13 then sees the touch begin and step 14 sees it end.
                 f.type = SDL_FINGERUP; // a tap quicker than a frame
                 Push(f);
             }},
            {13, [&] { afterFinger = engine::Input::touches(); }},
            {14,
             [&] {
                 afterLift = engine::Input::touches();
                 // The window belongs to Window::Run, so it is reached through the current GL
                 // context.
                 SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 200, 320);
             }},
            {16,
             [&] {
                 resizedW = engine::Screen::width();
                 resizedH = engine::Screen::height();
             }},
        },
        16, &err);
    // Some machines cannot open an offscreen window. The test is then skipped with the reason, as
    // none of the copies would be filled.
    if (!ok) GTEST_SKIP() << "no offscreen SDL window here: " << err;

    ASSERT_EQ(afterDown.size(), 1u);
    // The window is 200 high, so a y of 50 from the top is 200 - 50 = 150 from the bottom.
    EXPECT_EQ(afterDown[0].phase, TouchPhase::Began);
    // Window points, origin top left, become pixels with the origin bottom left.
    EXPECT_EQ(afterDown[0].position, engine::Vector2(100, 150));
    ASSERT_EQ(afterMove.size(), 1u);
    EXPECT_EQ(afterMove[0].phase, TouchPhase::Moved);
    // The pointer went from (100, 50) to (120, 40). A smaller window y is higher up, so the delta
    // in y is +10.
    EXPECT_EQ(afterMove[0].deltaPosition, engine::Vector2(20, 10));
    EXPECT_TRUE(escape);
    EXPECT_EQ(afterCtrl.size(), 2u) << "Ctrl + press is a two-finger pinch";
    ASSERT_EQ(afterFinger.size(), 1u);
    // 0.25 * 320 = 80 across, and (1 - 0.75) * 200 = 50 up from the bottom.
    EXPECT_EQ(afterFinger[0].position, engine::Vector2(80, 50));
    EXPECT_EQ(afterFinger[0].phase, TouchPhase::Began);
    ASSERT_EQ(afterLift.size(), 1u);
    EXPECT_EQ(afterLift[0].phase, TouchPhase::Ended) << "lifted in the frame after";
    EXPECT_EQ(resizedW, 200);
    EXPECT_EQ(resizedH, 320);
    // 200 by 320 is taller than wide, so the orientation follows the new size.
    EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::Portrait);
}

TEST_F(WindowTest, RefusesAnUnusableSize) {
    engine::Window::Options o;
    // The other options keep their defaults, so the width alone causes the refusal.
    o.width = 0;
    std::string err;
    EXPECT_FALSE(engine::Window::Run(o, &err));
    EXPECT_NE(err.find("not usable"), std::string::npos);
}

} // namespace
} // namespace sarnevo::test

// Drawing only on change: what asks the loop for a frame (FramePacer, driven headless frame by frame),
// and the window's loop itself, which waits between such frames and still keeps every timer.
#include "tests/engine/render_fixture.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/sdl/Window.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace sarnevo::test {
namespace {

using engine::FramePacer::SecondsUntilDue;

// Moves its object a little in each of its first `frames` frames, then holds it still.
class Mover : public engine::Component {
public:
    // Counts down to 0, which means still. Tests set 1000 for motion that outlasts them and 20 for
    // motion that ends.
    int frames = 0;
    void Update() override {
        if (frames <= 0) return;
        --frames;
        transform()->localPosition += engine::Vector3(0.01f, 0, 0);
    }
};

// Runs the given routine body when it starts.
class RoutineHolder : public engine::Component {
public:
    // Set after AddComponent and read in Start; an empty one starts nothing. Being a member
    // matters: a coroutine lambda keeps its captures in the closure, not in the coroutine, so the
    // closure has to live as long as the routine runs.
    std::function<engine::Routine()> body;
    void Start() override {
        if (body) StartRoutine(body());
    }
};

// Both parameters are taken by value, because a coroutine copies them into its own frame. A
// reference could dangle by the time the wait is over.
engine::Routine WaitThen(float seconds, std::function<void()> then) {
    co_await engine::WaitSeconds{seconds};
    then();
}

// Never finishes, so there is a waiting routine after each frame.
engine::Routine EveryFrame() {
    for (;;)
        co_await engine::NextFrame{};
}

class FramePacerTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // The pacer's state is shared by all tests; without this, the last picture or request of
        // one test would decide the first answer of the next.
        engine::FramePacer::Reset();
        AddCamera("Camera", {0.2f, 0.2f, 0.2f, 1});
        cube_ = engine::GameObject::Create("Cube");
        auto* mf = cube_->AddComponent<engine::MeshFilter>();
        mf->mesh = engine::Primitives::Cube();
        cube_->AddComponent<engine::MeshRenderer>()->SetSharedMaterials(
            {MakeMaterial("Diffuse", {1, 0, 0, 1})});
    }
    void TearDown() override {
        // The hook goes before the scene does. Setting the id to 0, which stands for no hook, lets
        // TearDown run again without removing it twice.
        if (guiHook_) engine::Engine::RemoveHook(guiHook_);
        guiHook_ = 0;
        engine::FramePacer::Reset();
        RenderTest::TearDown();
    }
    // One frame as a window runs it.
    static void Frame(bool input = false) {
        // The pacer has to enclose the engine's frame: BeginFrame uses up a standing request, and
        // EndFrame learns whether input came in.
        engine::FramePacer::BeginFrame();
        engine::Engine::Frame(1.0f / 60);
        engine::FramePacer::EndFrame(input);
    }

public:
    // Public because the lambdas in the case table reach it through a FramePacerTest reference,
    // which protected access would not allow from the derived test class.
    engine::GameObject* cube_ = nullptr;
    engine::Engine::HookId guiHook_ = 0;
};

TEST_F(FramePacerTest, AStillSceneNeedsNoFramesAfterItsPictureHeld) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    Frame();
    EXPECT_EQ(SecondsUntilDue(), 0) << "the first picture differs from none";
    Frame();
    EXPECT_EQ(SecondsUntilDue(), kNever) << "the same picture twice: wait for input";
    // One frame with input keeps the loop due through the next quiet frame as well; only the
    // second quiet frame brings back the endless wait.
    Frame(true);
    EXPECT_EQ(SecondsUntilDue(), 0) << "input: the screen may act on it in the next frames";
    Frame();
    EXPECT_EQ(SecondsUntilDue(), 0);
    Frame();
    EXPECT_EQ(SecondsUntilDue(), kNever);
    engine::FramePacer::RequestFrame();
    EXPECT_EQ(SecondsUntilDue(), 0) << "a request stands until a frame begins";
    Frame();
    EXPECT_EQ(SecondsUntilDue(), kNever);
}

TEST_F(FramePacerTest, WhatChangesOrWaitsAsksForFrames) {
    // Each case gives the range the wait must lie in after five frames. 0 to 0 means that a frame
    // is due at once.
    const struct {
        const char* what;
        std::function<void(FramePacerTest&)> set;
        double minWait, maxWait;
    } cases[] = {
        {"an object that moves", [](FramePacerTest& t) { t.cube_->AddComponent<Mover>()->frames = 1000; }, 0,
         0},
        {"a colour that changes",
         [](FramePacerTest& t) {
             auto* r = t.cube_->AddComponent<RoutineHolder>();
             // The lambda is itself the coroutine, so c lives in the closure that body holds.
             // Green grows by 0.01 on each pass, while the object itself stays where it is.
             r->body = [c = t.cube_]() -> engine::Routine {
                 for (float g = 0;; g += 0.01f) {
                     c->GetComponent<engine::MeshRenderer>()->sharedMaterials()[0]->color = {1, g, 0, 1};
                     co_await engine::WaitSeconds{0};
                 }
             };
         },
         0, 0},
        {"a routine waiting for the next frame",
         [](FramePacerTest& t) {
             t.cube_->AddComponent<RoutineHolder>()->body = [] { return EveryFrame(); };
         },
         0, 0},
        {"a routine waiting two seconds",
         [](FramePacerTest& t) {
             // Five frames of 1/60 second use up about 0.08 of the two seconds, so roughly 1.92
             // should be left, inside the range of 1.8 to 2.0.
             t.cube_->AddComponent<RoutineHolder>()->body = [] { return WaitThen(2, [] {}); };
         },
         1.8, 2.0},
        {"a finger held still",
         [](FramePacerTest&) {
             // No later event follows: the touch that is still down must ask for frames by itself.
             engine::Input::QueueTouch(0, engine::TouchPhase::Began, {20, 20});
         },
         0, 0},
        {"a texture drawn by the GUI that is repainted",
         [](FramePacerTest& t) {
             auto tex = std::make_shared<engine::Texture2D>(4, 4);
             t.guiHook_ = engine::Engine::AddHook(engine::Engine::Stage::GUI, [tex] {
                 // The low byte of the frame count becomes red, so the pixel differs from frame to
                 // frame while the rectangle and the texture object stay the same. Only the
                 // repainted content can give the change away.
                 tex->SetPixel32(0, 0, {static_cast<uint8_t>(engine::Time::frameCount()), 0, 0, 255});
                 tex->Apply();
                 engine::DrawCommand d;
                 d.rect = {0, 0, 10, 10};
                 d.texture = tex;
                 // Without Clear the list could grow with each frame, and that would be a change
                 // of its own.
                 engine::CurrentDrawList().Clear();
                 engine::CurrentDrawList().Add(d);
             });
         },
         0, 0},
    };
    for (const auto& c : cases) {
        // The framework has already called SetUp once, so each case first takes that scene down
        // and builds a new one. The framework's own TearDown ends the last case.
        TearDown();
        SetUp();
        c.set(*this);
        // A still scene comes to rest after two frames, so after five a short wait can only come
        // from the case itself.
        for (int i = 0; i < 5; ++i)
            Frame();
        const double wait = SecondsUntilDue();
        EXPECT_GE(wait, c.minWait) << c.what;
        EXPECT_LE(wait, c.maxWait) << c.what;
    }
}

// ---- The window's loop (SDL's offscreen driver: real events, no display) -----------------------------

class PacedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL reads the variable when its video part starts, so it has to be set before
        // Window::Run.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::Input::Reset();
        engine::SceneManager::CreateEmptyScene("paced-window-test");
        auto* cam = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
        cam->transform()->localPosition = {0, 0, -5};
        cube_ = engine::GameObject::Create("Cube");
        cube_->AddComponent<engine::MeshFilter>()->mesh = engine::Primitives::Cube();
        auto m = std::make_shared<engine::Material>(engine::Shader::Find("Diffuse"));
        cube_->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({m});
        // A quit requested by an earlier test must not end this one's loop.
        engine::Engine::ResetQuit();
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        engine::SceneManager::UnloadAll();
        engine::Input::Reset();
        engine::Engine::ResetQuit();
    }
    engine::GameObject* cube_ = nullptr;
};

// While the cube moves every frame is drawn; once it holds still the loop waits for the routine's
// time instead of drawing the same picture again and again, and the routine still fires on time.
TEST_F(PacedWindowTest, FramesRunWhileSomethingMovesThenTheLoopWaitsForTheTimer) {
    // At 60 frames a second or more the motion takes a third of a second at most, so the timer of
    // 0.4 is still pending when the cube stops.
    constexpr int kMoving = 20;
    constexpr float kTimer = 0.4f;
    cube_->AddComponent<Mover>()->frames = kMoving;
    // Stays negative until the routine fires, which is what the ASSERT_GE after the run looks for.
    double firedAt = -1;
    const auto start = std::chrono::steady_clock::now();
    double realAtFire = -1;
    cube_->AddComponent<RoutineHolder>()->body = [&] {
        return WaitThen(kTimer, [&] {
            firedAt = engine::Time::timeAsDouble();
            realAtFire = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // This ends Window::Run, so the count of frames stops with the frame in which the
            // timer fires.
            engine::Engine::RequestQuit();
        });
    };
    // The engine's clock may have run on from earlier tests, so the wait is measured as a
    // difference.
    const double t0 = engine::Time::timeAsDouble();
    int frames = 0;
    engine::Window::Options o;
    o.width = 160;
    o.height = 120;
    o.beforeFrame = [&](int) { ++frames; };
    std::string err;
    if (!engine::Window::Run(o, &err)) GTEST_SKIP() << "no offscreen SDL window here: " << err;
    ASSERT_GE(firedAt, 0) << "the timer never fired";

    EXPECT_GE(firedAt - t0, kTimer);
    // The second clock shows that the loop really waited and did not just move the engine's time
    // ahead.
    EXPECT_GE(realAtFire, kTimer) << "fired early by the wall clock";
    EXPECT_GE(frames, kMoving) << "every frame of the motion is drawn";
    // The motion, a frame or two to see it has stopped, and the frame in which the timer fires.
    EXPECT_LE(frames, kMoving + 5) << "frames that only repeat the picture were drawn";
}

// A worker's request (a decoded picture has arrived) wakes a loop that waits for input.
TEST_F(PacedWindowTest, ARequestFromAnotherThreadWakesTheWaitingLoop) {
    // Guards framesDone and framesBefore, which both threads use. woken and idle need no lock: the
    // main thread reads them only after the join.
    std::mutex m;
    std::condition_variable cv;
    int framesDone = 0;
    const engine::Engine::HookId hook = engine::Engine::AddHook(engine::Engine::Stage::EndOfFrame, [&] {
        std::lock_guard lock(m);
        ++framesDone;
        cv.notify_all();
    });
    bool woken = false, idle = false;
    int framesBefore = 0;
    // Started before Window::Run, because that call holds the main thread until the window closes.
    std::thread waker([&] {
        std::unique_lock lock(m);
        // The still picture settles within a few frames; then the loop waits for good.
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return framesDone >= 1; })) return;
        // The hook and beforeFrame take the same mutex. Holding it during the spin would block the
        // loop, and it could never get as far as waiting.
        lock.unlock();
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!engine::Window::Waiting() && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        lock.lock();
        idle = engine::Window::Waiting();
        // Noted before the request, so any frame finished later counts as the answer. It is at
        // least 1 here, which is also the sign for beforeFrame to quit.
        framesBefore = framesDone;
        lock.unlock();
        engine::FramePacer::RequestFrame();
        lock.lock();
        // The predicate is checked before sleeping, so a frame that finishes between the request
        // and this wait is not missed.
        woken = cv.wait_for(lock, std::chrono::seconds(10), [&] { return framesDone > framesBefore; });
        if (!woken) {
            SDL_Event q{};
            q.type = SDL_QUIT; // end the test's window; the check below fails
            SDL_PushEvent(&q);
        }
    });
    engine::Window::Options o;
    o.width = 160;
    o.height = 120;
    o.beforeFrame = [&](int) {
        std::lock_guard lock(m);
        if (framesBefore > 0) engine::Engine::RequestQuit(); // the frame after the request
    };
    std::string err;
    const bool ok = engine::Window::Run(o, &err);
    // The thread uses locals by reference, so it must end before they do. If no window opened,
    // this takes the ten seconds of its first wait.
    waker.join();
    // The hook refers to locals of this test and must be gone before they are.
    engine::Engine::RemoveHook(hook);
    // Skips only if no frame was ever finished; a run that failed later still has to pass the
    // checks below.
    if (!ok && framesDone == 0) GTEST_SKIP() << "no offscreen SDL window here: " << err;
    EXPECT_TRUE(idle) << "the still window never waited";
    EXPECT_TRUE(woken) << "the request did not wake the loop";
}

} // namespace
} // namespace sarnevo::test

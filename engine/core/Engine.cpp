/*
 * Runs one frame as a fixed sequence of stages around the active scene's update calls. Hooks of a
 * stage run in the order they were added, from one list shared by the whole program; AddHook hands
 * out ascending ids from 1, by which RemoveHook finds them.
 */
#include "engine/core/Engine.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <vector>

namespace engine::Engine {
namespace {
struct Hook {
    HookId id;
    Stage stage;
    std::function<void()> fn;
};
std::vector<Hook>& hooks() {
    static std::vector<Hook> h;
    return h;
}
int& nextId() {
    static int n = 1;
    return n;
}
bool& quit() {
    static bool q = false;
    return q;
}
void Run(Stage s) {
    // Copy: a hook may add or remove hooks.
    auto copy = hooks();
    // A hook removed during this pass still runs in it, and one added waits until its stage is run
    // again.
    for (auto& h : copy)
        if (h.stage == s && h.fn) h.fn();
}
} // namespace

HookId AddHook(Stage stage, std::function<void()> fn) {
    hooks().push_back({nextId(), stage, std::move(fn)});
    return nextId()++;
}

void RemoveHook(HookId id) {
    std::erase_if(hooks(), [&](const Hook& h) { return h.id == id; });
}

void Frame(float dt) {
    Time::BeginFrame(dt);
    SceneManager::SetFrameRunning(true);
    Run(Stage::Input);
    if (Scene* s = Scene::active()) {
        s->Update();
        s->StepRoutines();
        // Skipped, like the scene calls around it, in a frame without an active scene; the other
        // stages still run.
        Run(Stage::PreLateUpdate);
        s->LateUpdate();
    }
    Run(Stage::Render);
    Run(Stage::GUI);
    Run(Stage::Present);
    if (Scene* s = Scene::active()) s->FlushDestroyed();
    Run(Stage::EndOfFrame);
    SceneManager::SetFrameRunning(false);
    SceneManager::ApplyPendingLoad();
}

bool quitRequested() {
    return quit();
}
void RequestQuit() {
    quit() = true;
}
void ResetQuit() {
    quit() = false;
}

} // namespace engine::Engine

/*
 * Start launches an endless routine that calls Collect and then waits cfInterval seconds, so each
 * round destroys the marked objects before it pauses.
 */
#include "shell/GarbageCollector.h"

#include "engine/core/GameObject.h"

namespace sarnevo {

void GarbageCollector::Start() {
    StartRoutine(Run());
}

int GarbageCollector::Collect() {
    auto marked = engine::GameObject::FindGameObjectsWithTag("todelete");
    for (engine::GameObject* go : marked)
        engine::Destroy(go);
    return static_cast<int>(marked.size());
}

engine::Routine GarbageCollector::Run() {
    for (;;) {
        Collect();
        co_await engine::WaitSeconds{cfInterval};
    }
}

} // namespace sarnevo

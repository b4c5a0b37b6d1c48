// Glue between the scene model and the engine's morph and animation components.
#include "scene/Interface.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Morph.h"
#include "engine/core/Log.h"

namespace sarnevo {

// Looks up the morph parts of the heads and gums and poses the jaw clip. FindMorphComponents
// caches the head parts, so it has to run after the head objects are set and before the mouth is
// morphed; a missing part is logged there and tolerated later.
engine::MorphComponent* Interface::MorphOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::MorphComponent>() : nullptr;
}

engine::MorphUpdater* Interface::UpdaterOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::MorphUpdater>() : nullptr;
}

void Interface::FindMorphComponents() {
    mmMorphHeadMan = MorphOf(goHeadMan);
    mmModifyObjHeadMan = UpdaterOf(goHeadMan);
    mmMorphHeadWoman = MorphOf(goHeadWoman);
    mmModifyObjHeadWoman = UpdaterOf(goHeadWoman);
    if (goHeadMan && (!mmMorphHeadMan || !mmModifyObjHeadMan))
        engine::Log::Error("scene set-up: man_head has no mouth morph");
    if (goHeadWoman && (!mmMorphHeadWoman || !mmModifyObjHeadWoman))
        engine::Log::Error("scene set-up: woman_head has no mouth morph");
}

void Interface::SetMorphChannel(engine::MorphComponent* morph, const std::string& channel, float percent) {
    if (morph) morph->SetPercent(channel, percent);
}

void Interface::PoseMouth(float normalizedTime) {
    if (!trLowerGum) return;
    // The clip sits on the lower jaw or on an object above it that animates it.
    engine::Animation* anim = nullptr;
    for (engine::Transform* t = trLowerGum; t && !anim; t = t->parent())
        anim = t->gameObject()->GetComponent<engine::Animation>();
    engine::AnimationState* state = anim ? anim->GetState("MouthOpen") : nullptr;
    if (!state) return;
    state->SetNormalizedTime(normalizedTime);
    state->speed = 0;
    anim->Play("MouthOpen");
}

} // namespace sarnevo

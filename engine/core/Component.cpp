#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

#include <algorithm>

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return enabled && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

Routine* Component::StartRoutine(Routine routine) {
    if (routine.done() || destroyed_) return nullptr;
    routines_.push_back(std::move(routine));
    Routine* r = &routines_.back();
    r->Begin();
    if (r->done()) {
        routines_.pop_back();
        return nullptr;
    }
    return r;
}

void Component::StopRoutine(Routine* routine) {
    // Cannot erase here: the routine may be the one that is running; StepRoutines drops finished ones.
    for (auto& r : routines_)
        if (&r == routine) r = Routine();
}

void Component::StopAllRoutines() {
    for (auto& r : routines_) r = Routine();
}

void Component::StepRoutines() {
    // Routines started while stepping are appended and get their first resume next frame.
    const size_t n = routines_.size();
    auto it = routines_.begin();
    for (size_t i = 0; i < n && it != routines_.end(); ++i, ++it) {
        if (destroyed_) break;
        it->Step();
    }
    routines_.remove_if([](const Routine& r) { return r.done(); });
}

} // namespace engine

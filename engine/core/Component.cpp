/*
 * Gives a component access to its object's state and runs its routines. StartRoutine runs a
 * routine to its first wait, and each StepRoutines call resumes those still in the list. While
 * stepping_ is set no slot leaves the list, so the loop's iterator stays valid; the sweep at the
 * end of StepRoutines removes what was stopped or has finished.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

#include <algorithm>
#include <limits>

namespace engine {

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

Routine* Component::StartRoutine(Routine routine) {
    if (routine.done() || destroyed_) return nullptr;
    routines_.push_back({std::move(routine)});
    // A list keeps this reference valid even if Begin starts further routines that append to it.
    RoutineSlot& slot = routines_.back();
    slot.routine.Begin();
    if (slot.routine.done()) {
        if (!stepping_)
            routines_.pop_back();
        else
            slot.stopped = true;
        return nullptr;
    }
    return &slot.routine;
}

// The pointer is only compared, so null or an unknown one stops nothing.
void Component::StopRoutine(Routine* routine) {
    for (auto& slot : routines_)
        if (&slot.routine == routine) {
            slot.stopped = true;
            if (!stepping_) slot.routine = Routine();
        }
    if (!stepping_) routines_.remove_if([](const RoutineSlot& s) { return s.stopped; });
}

void Component::StopAllRoutines() {
    for (auto& slot : routines_) {
        slot.stopped = true;
        if (!stepping_) slot.routine = Routine();
    }
    if (!stepping_) routines_.clear();
}

size_t Component::runningRoutines() const {
    size_t n = 0;
    // Finished routines can stay in the list until the sweep, hence both tests.
    for (auto& slot : routines_)
        n += !slot.stopped && !slot.routine.done();
    return n;
}

double Component::NextRoutineDue() const {
    double due = std::numeric_limits<double>::infinity();
    for (auto& slot : routines_)
        if (!slot.stopped) due = std::min(due, slot.routine.DueTime());
    return due;
}

void Component::StepRoutines() {
    // Routines started while stepping are appended and get their first resume next frame.
    const size_t n = routines_.size();
    stepping_ = true;
    auto it = routines_.begin();
    for (size_t i = 0; i < n && it != routines_.end(); ++i, ++it) {
        // Tested before each resume, so that once one routine gets the component destroyed, the
        // rest no longer run.
        if (destroyed_) break;
        if (!it->stopped) it->routine.Step();
    }
    stepping_ = false;
    routines_.remove_if([](const RoutineSlot& s) { return s.stopped || s.routine.done(); });
}

} // namespace engine

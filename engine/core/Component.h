// Base of everything attached to a GameObject. The frame loop calls, for each enabled component of an
// active object: Awake once (when the object is first active), Start once before its first Update,
// then Update, routines, LateUpdate every frame and OnGUI in each GUI pass. OnDestroy when destroyed.
#pragma once

#include "engine/core/Routine.h"

#include <list>
#include <vector>

namespace engine {

class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    bool enabled = true;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDestroy() {}

    // Runs the routine up to its first wait and keeps it until it ends or this component dies.
    // The returned pointer stays valid until then (for StopRoutine).
    Routine* StartRoutine(Routine routine);
    void StopRoutine(Routine* routine);
    void StopAllRoutines();
    size_t runningRoutines() const;
    // The earliest Routine::DueTime of its routines (infinity without any).
    double NextRoutineDue() const;

private:
    friend class GameObject;
    friend class Scene;
    void StepRoutines();
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    // A routine may stop itself or its siblings while it runs: stopped ones are only marked then and
    // destroyed once the step is over.
    struct RoutineSlot {
        Routine routine;
        bool stopped = false;
    };
    std::list<RoutineSlot> routines_;
    bool stepping_ = false;
};

} // namespace engine

// Destroys every object tagged "todelete" every 5 seconds (labels that the scene model gave up).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace sarnevo {

class GarbageCollector : public engine::Component {
public:
    static constexpr float cfInterval = 5.0f;
    void Start() override;
    // Destroys what is marked now; returns how many objects were marked.
    static int Collect();

private:
    engine::Routine Run();
};

} // namespace sarnevo

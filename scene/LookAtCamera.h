// Keeps the object it sits on turned toward the main camera: the tooth labels of the scene model.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Transform;
}

namespace sarnevo {

class LookAtCamera : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;
    // Turns the object now (also used right after a label is made, so that it never shows a wrong frame).
    void Face();

private:
    engine::Transform* trCamera_ = nullptr;
};

} // namespace sarnevo

// The head scene, loaded once headless, as the gallery pictures see it: each picture starts from the
// rebuild that the 3D button causes (the string handed to the scene model, shown as string 0), then
// may stage props, and is rendered once at picture size.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/GameObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class MeshRenderer;
class Material;
} // namespace engine
namespace sarnevo {
class Interface;
}

namespace picgen {

class Studio {
public:
    // Opens the offscreen context at picture size and loads the head scene from the resource root.
    bool Open(std::string* error);
    void Close();

    // The 3D button's path: the string goes to the scene model as a new findings string, is shown as
    // string 0, and the frames run until the model's routines (rebuild, execution, morphs) are done.
    // False when the routines do not finish.
    bool Apply(const std::string& findings, std::string* error);

    // Objects that exist only for the current picture: destroyed, and their changes undone, by Clear.
    engine::GameObject* Stage(engine::GameObject* go);
    void OnClear(std::function<void()> undo);
    void Clear();

    // Renders the scene as it stands into an opaque texture of picture size.
    std::shared_ptr<engine::Texture2D> Render();

    sarnevo::Interface* model() const { return model_; }
    // Jaw space, and jaw space carried by the upper and by the lower jaw (equal to it at rest).
    engine::Transform* jawFrame() const { return jaw_; }
    engine::Transform* upperFrame() const { return upper_; }
    engine::Transform* lowerFrame() const { return lower_; }

private:
    sarnevo::Interface* model_ = nullptr;
    engine::Transform *jaw_ = nullptr, *upper_ = nullptr, *lower_ = nullptr;
    std::vector<engine::GameObject*> staged_;
    // The denture's materials as loaded, put back before each picture: a guard against a look that the
    // rebuild for a new string leaves in place carrying over into the next picture.
    std::vector<std::pair<engine::MeshRenderer*, std::vector<std::shared_ptr<engine::Material>>>> loaded_;
    std::vector<std::function<void()>> undo_;
};

} // namespace picgen

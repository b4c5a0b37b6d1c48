// Glue between the scene model and the engine's morph and animation components.
#include "scene/Interface.h"

namespace sarnevo {

void Interface::FindMorphComponents() {}
engine::Component* Interface::MorphOf(engine::GameObject*) { return nullptr; }
engine::Component* Interface::UpdaterOf(engine::GameObject*) { return nullptr; }
void Interface::SetMorphChannel(engine::Component*, const std::string&, float) {}
void Interface::PoseMouth(float) {}

} // namespace sarnevo

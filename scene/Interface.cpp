// Operations whose real bodies are still being written; each does nothing until it is built.
#include "scene/Interface.h"

namespace sarnevo {

// The member initialiser leaves 0 in each entry, which is also a valid index into the 32-slot
// tables; -1 is not.
Interface::Interface() { iMovedTo.fill(-1); }

void Interface::Awake() {}
void Interface::InitializeScene() {}
void Interface::InitializeDenture() {}

void Interface::ShowObject(const std::string&, int, int, int, float, float, float) {}
void Interface::HideToothObjects(const std::string&) {}
int Interface::GetMaterialBySide(int, int) const { return -1; }
int Interface::GetMainToothMaterial(int) const { return -1; }
bool Interface::IsToothMaterialNr(int, int) const { return false; }
Interface::MaterialPtr Interface::GetMaterialByIndex(int, int) const { return nullptr; }
// CopyOf throws SceneError on a null entry, so a caller that needs a material copy fails at that
// point, before it enables the renderer.
Interface::MaterialPtr Interface::GetMaterialByIndex(int) const { return nullptr; }
std::vector<Interface::MaterialPtr> Interface::GetCrownMaterial(int, int, bool) const { return {}; }
void Interface::ShrinkMaterials(const std::string&) {}
Interface::TexturePtr Interface::GetFissureNormalMap(const std::string&) const { return nullptr; }

void Interface::PlotTop(const std::string&, int, int, const PlotMatrix&) {}
void Interface::Flip(int, PlotMatrix&) {}
void Interface::ShowText(const std::string&, const std::string&) {}

void Interface::ConnectObject(const std::string&, const std::string&, int, int, float, float, float) {}
void Interface::ConnectSteg(const std::string&, const std::string&, int, float, float, float) {}
void Interface::HideConnections() {}
void Interface::Show9er(const std::string&, bool) {}
void Interface::Hide9er() {}
void Interface::ShowET(int, int) {}
void Interface::HideET() {}

void Interface::ShowRoot(const std::string&, int, int, int, float, float, float) {}
void Interface::NormalRootTransparency(const std::string&, float) {}
void Interface::SetShowToothRoots(bool) {}
void Interface::HideRootActions(const std::string&) {}
// The empty braces set all five entries to 0 instead of leaving them undefined.
std::array<int, 5> Interface::GetWurzelMaterialList(int) { return {}; }
Interface::MaterialPtr Interface::GetBaseRootMaterial(int) const { return nullptr; }

void Interface::MoveTooth(const std::string&, const std::string&) {}
void Interface::ElevateTooth(const std::string&, int) {}
void Interface::TipTooth(const std::string&, int, int) {}

void Interface::Set3DVisualization(bool) {}
void Interface::SetGender(int) {}
void Interface::SetMode(int) {}
void Interface::SetParamsHead(float) {}
void Interface::SetParamsHead(float, float, float, float) {}
// The co_return makes this a coroutine that hands back a Routine; with an empty body it would be a
// plain function that returns no value, which is undefined behaviour.
engine::Routine Interface::MorphMouth(float) { co_return; }
void Interface::SetCameraFocus(const std::string&) {}
void Interface::SetGumOpacity(int, float) {}
void Interface::DyeGums(int) {}
void Interface::SetGumWeight(const std::string&, float) {}
// Takes sFDI by value so that the coroutine frame owns its text. Execute passes the routine on to
// StartRoutine, and a reference could dangle if the body resumed after the command was gone.
engine::Routine Interface::MorphGums(std::string, float) { co_return; }

} // namespace sarnevo

// Tooth positions: a tooth takes the place of another, is raised or lowered, or tilted. Each starts
// from the base pose, so repeated commands never accumulate.
#include "scene/Interface.h"
#include "scene/InterfaceCommon.h"

namespace sarnevo {

namespace {
engine::Transform* ToothParent(const Interface& itf, int slot, const std::string& sFDI) {
    engine::GameObject* go = itf.goFDI[static_cast<size_t>(slot)];
    if (!go) throw SceneError("no tooth parent object " + sFDI);
    return go->transform();
}
// The slot whose home pose a tooth currently takes.
int BaseSlot(const Interface& itf, int slot) {
    const int to = itf.iMovedTo[static_cast<size_t>(slot)];
    return to >= 0 && to < 32 ? to : slot;
}
} // namespace

void Interface::MoveTooth(const std::string& sSource, const std::string& sTarget) {
    const int src = RequireSlot(sSource);
    const int dst = RequireSlot(sTarget);
    engine::Transform* t = ToothParent(*this, src, sSource);
    t->localPosition = vBasePos[static_cast<size_t>(dst)];
    t->SetLocalEulerAngles(vBaseRot[static_cast<size_t>(dst)]);
    iMovedTo[static_cast<size_t>(src)] = dst;
}

void Interface::ElevateTooth(const std::string& sFDI, int iOffset) {
    const int slot = RequireSlot(sFDI);
    if (iOffset < -10 || iOffset > 1) return;
    engine::Transform* t = ToothParent(*this, slot, sFDI);
    engine::Vector3 p = vBasePos[static_cast<size_t>(BaseSlot(*this, slot))];
    if (sFDI[0] == '1' || sFDI[0] == '2')
        p.y -= cfElevation * static_cast<float>(iOffset);
    else
        p.z += cfElevation * static_cast<float>(iOffset);
    t->localPosition = p;
}

void Interface::TipTooth(const std::string& sFDI, int iX, int iZ) {
    const int slot = RequireSlot(sFDI);
    engine::Transform* t = ToothParent(*this, slot, sFDI);
    const engine::Vector3 r = vBaseRot[static_cast<size_t>(BaseSlot(*this, slot))];
    // The mirror of the left quadrants is taken in float: the int of a findings string may be the
    // most negative one, which has no negative int.
    float z = static_cast<float>(iZ);
    if (sFDI[0] == '2' || sFDI[0] == '4') z = -z;
    t->SetLocalEulerAngles(engine::Vector3(r.x + static_cast<float>(iX), r.y, r.z - z));
}

} // namespace sarnevo

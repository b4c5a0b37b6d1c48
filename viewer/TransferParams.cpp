#include "viewer/TransferParams.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "shell/Global.h"
#include "viewer/DentureControl.h"

namespace sarnevo {

void TransferParams::Clear() {
    param1.clear();
    param2.clear();
    param3.clear();
    paramWindowTitle.clear();
    patImg.reset();
    bPatMode = false;
}

void TransferParams::HandOverTo3D(const HandOver& h, DentureControl* dc) {
    Clear();
    param1 = h.findings;
    param2 = h.plan;
    param3 = h.alt;
    paramWindowTitle = h.title;
    patImg = h.photo;
    bPatMode = h.patient;
    Global::Load3DHead(dc);
}

// Global's switch into the 3D screen lives with the screen it switches to: the shell lies below it.
void Global::Load3DHead(DentureControl* dc) {
    DentureControl::NotifyNewCall();
    b3dMode = true;
    if (!bIn3DScene) {
        // The head scene's controller shows TransferParams when it starts; from then on the app stays
        // in that scene.
        engine::SceneManager::LoadScene(LvlHead);
        return;
    }
    if (!dc) {
        dc = engine::FindObjectOfType<DentureControl>();
        engine::Log::Warning("Load3DHead: called without the 3D screen controller; using the scene's");
    }
    if (dc)
        dc->InitDenture();
    else
        engine::Log::Error("Load3DHead: the head scene has no 3D screen controller");
}

} // namespace sarnevo

// The three stored findings strings and the routine that shows one of them over a few frames.
#include "scene/Interface.h"

#include "engine/core/Log.h"
#include "engine/render/OverlayImage.h"

namespace sarnevo {

void Interface::SetBefund(const std::string& s1, const std::string& s2, const std::string& s3) {
    sBefund1 = s1;
    sBefund2 = s2;
    sBefund3 = s3;
    bNewBefund = true;
}

void Interface::ShowBefund(int iNr) {
    StartRoutine(ShowBefund_(iNr));
}

engine::Routine Interface::ShowBefund_(int iNr) {
    if (iNr < 0 || iNr > 2) co_return;

    engine::OverlayImage* gtBusyScreen = nullptr;
    if (auto* w = engine::GameObject::Find("warten")) gtBusyScreen = w->GetComponent<engine::OverlayImage>();
    if (gtBusyScreen) gtBusyScreen->enabled = true;
    co_await engine::NextFrame{};

    try {
        InitializeDenture();
    } catch (const std::exception& e) {
        // The findings still run on whatever the rebuild reached; the indicator must not stay on.
        engine::Log::Error(std::string("rebuilding the denture failed: ") + e.what());
    }
    co_await engine::NextFrame{};

    if (bNewBefund) {
        const float angle = trLowerGum ? trLowerGum->localEulerAngles().x : 0.0f;
        if (camera.RememberJawRotation) camera.RememberJawRotation(angle);
        try {
            SetParamsHead(angle / MAX_MOUTH_OPEN_ANGLE);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("setting the mouth failed: ") + e.what());
        }
        bNewBefund = false;
    } else if (camera.RestoreView) {
        camera.RestoreView();
    }

    ParseBefundDataString(iNr == 0 ? sBefund1 : iNr == 1 ? sBefund2 : sBefund3);

    if (gtBusyScreen) gtBusyScreen->enabled = false;
}

} // namespace sarnevo

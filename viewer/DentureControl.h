// The 3D screen's controller, on the head scene's camera beside the main screen. It takes the
// hand-over of TransferParams, shows its first findings string and, while Global::b3dMode is set,
// draws the screen's title bar and back button; the back button and the back key return to 2D.
#pragma once

#include "shell/TolmiraDialog.h"

#include <optional>

namespace sarnevo {

class Interface;

class DentureControl : public TolmiraDialog {
public:
    // A new hand-over is on its way (set before the 3D screen shows it).
    inline static bool bNewCall = false;

    Interface* myInterface = nullptr; // handed over by the code that assembles the head scene

    static void NotifyNewCall() { bNewCall = true; }
    // Shows what TransferParams holds.
    void InitDenture();
    void Hide3DVisualization();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    std::optional<engine::GUIStyle> styleBox_, styleButton_;
};

} // namespace sarnevo

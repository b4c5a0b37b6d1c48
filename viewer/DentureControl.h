// The 3D screen's controller, on the head scene's camera beside the main screen. It takes the
// hand-over of TransferParams and shows its first findings string; while Global::b3dMode is set it
// draws the screen's controls over the 3D view: title bar and back button, the head-mode and roots
// buttons, gum opacity and gum recession, the patient's photo and, for a patient, the choice between
// the three findings strings. The back button and the back key return to the 2D pages.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/GUIStyle.h"
#include "scene/Definitions.h"
#include "shell/Global.h"
#include "shell/TolmiraDialog.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class OverlayImage;
}

namespace sarnevo {

class Interface;

class DentureControl : public TolmiraDialog {
public:
    // --- shared by all instances, kept for the whole run ---
    inline static float fCurrentOpacity = 1;
    inline static int iLastResult = 0;
    inline static bool bReset = false;
    inline static bool bInitialCall = true;
    // The chart page asked for the handout of what it hands over: made once the 3D screen shows it.
    inline static bool bHandoutOnArrival = false;
    // What the image viewer does when the screen returns to it (it ignores the touches that are
    // still down); the viewer, which lies above this screen, sets it when it wakes.
    inline static void (*onBackToImageView)() = nullptr;

    // --- given by the code that assembles the head scene ---
    std::shared_ptr<engine::GUISkin> defaultGUISkin;
    std::shared_ptr<engine::GUISkin> alternativeGUISkin; // its button style marks the selected option
    Interface* myInterface = nullptr;

    // --- per instance ---
    engine::GUIStyle gsPressedButton;
    float fLastOpacity = 1;
    engine::Rect rectSelectionBox{10, 225, 150, 160};
    engine::Rect rectOpacityBox{10, 55, 150, 165};
    engine::Rect rectRecessionBox{-1, 55, 100, 75};
    int iButtonWidth = 120;
    int iButtonHeight = 30;
    int iFontSize = 13;
    std::array<int, 3> iYOffsetAuswahl{35, 75, 115};
    std::array<std::string, 3> sLabelsAuswahl{"Befund anzeigen", "Regelversorgung", "Alter. versorgung"};
    // What English users read instead ("Alter." would read as age).
    std::array<std::string, 3> sLabelsAuswahlEN{"Findings", "Standard plan", "Alternative plan"};
    const std::array<std::string, 3>& SelectionLabels() const {
        return Global::IsGerman() ? sLabelsAuswahl : sLabelsAuswahlEN;
    }
    std::array<int, 3> iOpacityButtonsYOffset{40, 80, 120};
    std::array<std::string, 3> sOpacityButtonsLabels{"100%", "50%", "0%"};
    engine::OverlayImage* gtxWaitScreen = nullptr;
    std::optional<engine::GUIStyle> styleButton;
    std::optional<engine::GUIStyle> styleBox;
    std::optional<engine::GUIStyle> styleIconButton_; // the head-mode and roots buttons
    std::optional<engine::GUIStyle> styleIconOn_;     // the same, drawn pressed: the mode shown, roots on
    std::optional<engine::GUIStyle> styleOptionOn_;   // the option button of the current value
    float fGumWeight = 0;
    std::shared_ptr<engine::Texture2D> textureBGTitle;
    bool bUpdateHead = false;
    bool bShowRoots = true;
    int iHeadMode = BM_InvisibleHead;

    // A new hand-over is on its way: the next GUI pass resets head mode and recession.
    static void NotifyNewCall();
    // Shows what TransferParams holds.
    void InitDenture();
    void Hide3DVisualization();
    // Head mode, camera pose and roots setting to the scene model.
    void UpdateHead();
    // Shows findings string i and then applies the roots setting.
    engine::Routine ShowNewBefundAndRoots(int i, bool bShowRoots);
    // Sizes the busy indicator to the screen.
    void SetWaitScreen();
    static std::string GetFDIForIndex(int iIndex);
    // The pictures of the controls, for reading them ahead of the first 3D screen.
    static std::vector<std::string> IconPaths();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnGUI() override;

private:
    void DrawPhoto();
    void DrawSelection();
    void DrawOpacity();
    void MakeTitleStyle();
    float DrawTitleBar();
    engine::Rect Below(const engine::Rect& r) const { return {r.x, r.y + fTitleGrowth_, r.width, r.height}; }
    float fTitleGrowth_ = 0;
    void DrawHeadButtons();
    bool DrawRecession();
    // A button of the current skin, or inert in the pressed style when it shows the current value.
    bool OptionButton(const engine::Rect& r, const std::string& label, bool current);
    // A short note that the roots just switched on lie under a gum that hides them; fades out.
    void DrawRootsHint();
    int ShownMode() const; // the head mode the scene shows
    float fRootsHintAlpha_ = 0;
    std::string loggedFailure_;
};

} // namespace sarnevo

// The developer panel: a scene of its own with the 3D denture and no 2D pages, in which every scene
// model operation can be driven by hand on a set of selected teeth, and three sample findings strings
// can be shown. Nothing else in the app refers to it.
#pragma once

#include "engine/core/Component.h"
#include "scene/Definitions.h"
#include "scene/Interface.h"

#include <array>
#include <string>

namespace sarnevo {

class Testcontainer : public engine::Component {
public:
    std::array<bool, 32> bSelected{};
    int iMoveSource = 0, iMoveTarget = 1;
    int iGumSelector = 0; // 0 both gums, 1 upper, 2 lower
    float fRed = 1, fGreen = 1, fBlue = 1;
    bool bUseColor = false;
    static const std::array<const char*, 44> sStegList; // the bar pairs, "17-15" …
    int iStegNr = 0;
    int iMatIndex = 0, iObjIndex = 0;
    int iConIndex = 0;
    int iConPlateIndex = 1;
    int iRootAktion = 0;
    int iRootPos = BP_Vorne, iPlotTopPos = BP_Vorne;
    int iGender = 0;
    float fGumWeight = 0, fOldGumWeight = 0;
    int iCurrentPage = 0;
    Interface::PlotMatrix iPTMatrix{};
    static const std::string sModellGussError, sGoldKronenError, sDiastemaError;
    Interface* myInterface = nullptr; // handed over by the scene's builder

    // The scene "ResetAll" loads again.
    std::string sFirstScene = "testcontainer";

    Testcontainer();
    void Start() override;
    void Update() override;
    void OnGUI() override;

    static std::string GetFDIForIndex(int iIndex);
    // Names shown beside the steppers.
    static const char* ObjName(int i);
    static const char* MaterialName(int i);
    static const char* RootAktionName(int i);
    static const char* ConnectName(int i);

private:
    // Runs f(tooth number) for every selected tooth, in slot order.
    template <class F> void ForSelected(F&& f);
    float R() const { return bUseColor ? fRed : -1.0f; }
    void DrawAlways();
    void DrawChart();
    void PageMove();
    void PageHead();
    void PageGums();
    void PagePlot();
    void PageRoots();
    void PageConnect();
    void PageProstheses();
};

// The developer scene's own components on the loaded head scene: the head scene's components and the
// panel on "MainCamera", handed the scene model. sceneName is the scene "ResetAll" loads again.
void AddTestcontainerScene(const std::string& sceneName);

} // namespace sarnevo

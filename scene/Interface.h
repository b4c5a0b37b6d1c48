// The denture scene model: finds the objects of the head scene, keeps the material library and turns
// findings commands into changes of tooth, gum, root, connection and head objects.
//
// Sections of the implementation (one file each):
//   InterfaceSetup.cpp        start-up, InitializeScene, InitializeDenture
//   InterfaceTeeth.cpp        ShowObject, HideToothObjects, surface table, material lookups
//   InterfacePlot.cpp         PlotTop, Flip
//   InterfaceText.cpp         ShowText
//   InterfaceConnections.cpp  ConnectObject, ConnectSteg, markers, prostheses
//   InterfaceRoots.cpp        ShowRoot and the root helpers
//   InterfacePosition.cpp     MoveTooth, ElevateTooth, TipTooth
//   InterfaceHead.cpp         modes, gender, mouth, camera focus, gums
//   InterfaceBefund.cpp       stored findings strings and the routine that applies one
#pragma once

#include "engine/assets/Material.h"
#include "engine/assets/Shader.h"
#include "engine/assets/Texture2D.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "scene/CameraLink.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Mesh;
class MeshRenderer;
class MorphComponent;
class MorphUpdater;
} // namespace engine

namespace sarnevo {

class TouchCameraController;

class Interface : public engine::Component {
public:
    using MaterialPtr = std::shared_ptr<engine::Material>;
    using TexturePtr = std::shared_ptr<engine::Texture2D>;
    using PlotMatrix = std::array<std::array<int, 16>, 16>; // [a][b]

    // --- data model, in declaration order ---
    static constexpr int ciPTDotSize = 8;
    static constexpr float cfElevation = 0.9f;
    std::array<engine::GameObject*, 32> goFDI{};
    std::array<engine::Vector3, 32> vBasePos{};
    std::array<engine::Vector3, 32> vBaseRot{};
    std::array<int, 32> iMovedTo{};
    const engine::Shader* shaVertexLit = nullptr;
    const engine::Shader* shaBumpedDiffuseGums = nullptr;
    const engine::Shader* shaBumpedDiffuseGumsTrans = nullptr;
    const engine::Shader* shaTransparentVertexWithZ = nullptr;
    const engine::Shader* shaDiffuse = nullptr;
    int iMode = 0;
    int iGender = 0;
    float fCurrentMouthAngle = 0;
    std::array<std::array<int, 3>, 32> iCrownMatIndex{};
    MaterialPtr maFallbackMaterial;
    TexturePtr txEnamelCrack;
    inline static std::string sBefund1;
    inline static std::string sBefund2;
    inline static std::string sBefund3;
    inline static bool bNewBefund = true;
    inline static int eLastGumMode = 0; // BG_BothGums
    inline static float fLastGumOpacity = 1;
    std::array<TexturePtr, 6> txGumDiffuse{};
    std::array<MaterialPtr, 14> maToothMaterials{};
    std::array<MaterialPtr, 3> maBaseRootMaterials{};
    MaterialPtr maModellConnect;
    engine::Transform* trUpperGum = nullptr;
    engine::Transform* trLowerGum = nullptr;
    engine::GameObject* goUpperGumMorph = nullptr;
    engine::GameObject* goLowerGumMorph = nullptr;
    engine::GameObject* goHeadWoman = nullptr;
    engine::GameObject* goHeadMan = nullptr;
    engine::GameObject* goIvories = nullptr;
    engine::MorphComponent* mmMorphHeadMan = nullptr;
    engine::MorphUpdater* mmModifyObjHeadMan = nullptr;
    engine::MorphComponent* mmMorphHeadWoman = nullptr;
    engine::MorphUpdater* mmModifyObjHeadWoman = nullptr;
    static constexpr float MAX_MOUTH_OPEN_ANGLE = 30;
    std::array<MaterialPtr, 32> maToothBaseMaterials{};
    TouchCameraController* tcCameraController = nullptr;
    // The touch camera's operations, handed over with tcCameraController by the code that assembles
    // the head scene.
    CameraLink camera;

    Interface();

    // --- start-up and rebuild ---
    void Awake() override;
    void InitializeScene();
    // The library resources InitializeScene loads (materials and textures), for reading them ahead.
    static std::vector<std::string> SetUpResources();
    void InitializeDenture();

    // --- findings strings (InterfaceBefund.cpp) ---
    static void SetBefund(const std::string& s1, const std::string& s2, const std::string& s3);
    void ShowBefund(int iNr);
    void ParseBefundDataString(const std::string& sBefund);
    engine::Routine ShowBefund_(int iNr);
    // Where the last ParseBefundDataString stopped (record index, from 0) and why; empty when it ran to
    // its end. Integrators and the scene dump read it; the dentist is not shown it.
    std::optional<int> iLastStoppedAt;
    std::string sLastStopReason;

    // --- tooth objects and materials ---
    void ShowObject(const std::string& sFDI, int iPos, int iObjIndex, int iMaterial, float fRed, float fGreen,
                    float fBlue);
    void HideToothObjects(const std::string& sFDI);
    int GetMaterialBySide(int iIndex, int iSide) const;
    int GetMainToothMaterial(int iFDI) const;
    bool IsToothMaterialNr(int iFDI, int iMatNr) const;
    MaterialPtr GetMaterialByIndex(int iIndex, int iMaterial) const;
    MaterialPtr GetMaterialByIndex(int iMaterial) const;
    std::vector<MaterialPtr> GetCrownMaterial(int iIndex, int iMaterial, bool bSchulter) const;
    void ShrinkMaterials(const std::string& sFDI);
    TexturePtr GetFissureNormalMap(const std::string& sFDI) const;

    // --- surface plots and labels ---
    void PlotTop(const std::string& sFDI, int iPos, int iAction, const PlotMatrix& iMatrix);
    static void Flip(int iAxis, PlotMatrix& iMatrixToFlip);
    void ShowText(const std::string& sFDI, const std::string& sText);

    // --- connections, bars, markers, prostheses ---
    void ConnectObject(const std::string& sStart, const std::string& sEnd, int iConType, int iMaterial,
                       float fRed, float fGreen, float fBlue);
    void ConnectSteg(const std::string& sStart, const std::string& sEnd, int iMaterial, float fRed,
                     float fGreen, float fBlue);
    void HideConnections();
    void Show9er(const std::string& sFDI, bool bFront);
    void Hide9er();
    void ShowET(int iDenture, int iET);
    void HideET();

    // --- roots ---
    void ShowRoot(const std::string& sFDI, int iPosition, int iRootAktion, int iMaterial, float fRed,
                  float fGreen, float fBlue);
    void NormalRootTransparency(const std::string& sFDI, float fOpacity);
    void SetShowToothRoots(bool bShow);
    void HideRootActions(const std::string& sFDI);
    static std::array<int, 5> GetWurzelMaterialList(int iIndex);
    MaterialPtr GetBaseRootMaterial(int iRootAktion) const;

    // --- tooth positions ---
    void MoveTooth(const std::string& sSource, const std::string& sTarget);
    void ElevateTooth(const std::string& sFDI, int iOffset);
    void TipTooth(const std::string& sFDI, int iX, int iZ);

    // --- gums, head and view mode ---
    void Set3DVisualization(bool show);
    int GetGender() const { return iGender; }
    int GetMode() const { return iMode; }
    void SetGender(int iNewGender);
    void SetMode(int iNewMode);
    void SetParamsHead(float fMouth);
    void SetParamsHead(float fPitch, float fRotation, float fScale, float fMouth);
    engine::Routine MorphMouth(float fValue);
    void SetCameraFocus(const std::string& sTarget);
    void SetGumOpacity(int iGums, float fOpacity);
    void DyeGums(int iGumAction);
    void SetGumWeight(const std::string& sFDI, float fWeight);
    engine::Routine MorphGums(std::string sFDI, float fWeight);

private:
    // Morph and animation glue (InterfaceMorph.cpp).
    void FindMorphComponents();
    static engine::MorphComponent* MorphOf(engine::GameObject* go);
    static engine::MorphUpdater* UpdaterOf(engine::GameObject* go);
    static void SetMorphChannel(engine::MorphComponent* morph, const std::string& channel, float percent);
    // Poses the lower jaw's "MouthOpen" clip at a normalised time, held there.
    void PoseMouth(float normalizedTime);

    // Plots (InterfacePlot.cpp).
    using CellStamps = std::array<const engine::Texture2D*, 256>; // per cell j * 16 + k; null: none
    bool LoadCellStamps(const PlotMatrix& M, CellStamps& cells);
    static void PaintCells(std::vector<engine::Color32>& px, const CellStamps& cells,
                           const engine::Vector4& box);
    bool TakesOverPlot(const engine::MeshRenderer& r, const std::vector<MaterialPtr>& list, size_t b,
                       int slot) const;
    TexturePtr LoadStamp(int v);
    engine::Vector4 SurfaceBox(const std::shared_ptr<engine::Mesh>& mesh, int subMesh);
    struct BoxEntry {
        std::weak_ptr<engine::Mesh> mesh;
        uint64_t version = 0;
        int subMesh = 0;
        engine::Vector4 box{1, 1, 0, 0};
    };
    std::vector<BoxEntry> boxes_;      // surface boxes of the painted sub-meshes
    std::map<int, TexturePtr> stamps_; // plot stamps in use, kept out of the unused-resource release
    // The surface material of each tooth object's last plot: only the textures this model painted are
    // ever taken over by a later plot, never a delivered one.
    std::map<const engine::MeshRenderer*, std::weak_ptr<engine::Material>> plotted_;
};

} // namespace sarnevo

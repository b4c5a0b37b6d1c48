#include "viewer/DentureControl.h"

#include "engine/core/GameObject.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "scene/Interface.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Icons.h"
#include "viewer/TransferParams.h"

#include <algorithm>

namespace sarnevo {

void DentureControl::Awake() {
    TolmiraDialog::Awake();
    Global::bIn3DScene = true;
}

void DentureControl::Start() {
    if (Global::b3dMode) InitDenture();
}

void DentureControl::InitDenture() {
    bNewCall = false;
    if (!myInterface) return;
    Interface::SetBefund(TransferParams::param1, TransferParams::param2, TransferParams::param3);
    myInterface->ShowBefund(0);
}

void DentureControl::Hide3DVisualization() {
    Global::SetOff3DMode();
}

void DentureControl::Update() {
    if (Global::b3dMode && engine::Input::GetKeyUp(engine::KeyCode::Escape)) Hide3DVisualization();
}

void DentureControl::OnGUI() {
    if (!Global::b3dMode) return;
    if (auto* cam = GetComponent<engine::Camera>()) cam->backgroundColor = Global::bgColor3D;
    Global::bDentureReady = true;
    if (myInterface) myInterface->Set3DVisualization(true);
    Global::InitScreenSize();
    GUISizer::BeginGUI();
    if (!styleBox_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().box;
        st.normal.background = Global::MakeTexture(Global::bgColorGallery);
        st.normal.textColor = engine::Color::white();
        st.wordWrap = true;
        st.alignment = engine::TextAnchor::MiddleCenter;
        styleBox_ = std::move(st);
        engine::GUIStyle b = engine::GUI::CurrentSkin().button;
        b.imagePosition = engine::ImagePosition::ImageLeft;
        b.stretchWidth = false;
        b.normal.textColor = engine::Color::white();
        styleButton_ = std::move(b);
    }
    const float h = std::max(40.0f, styleBox_->CalcHeight(TransferParams::paramWindowTitle, Global::fWidth));
    engine::GUI::Box(engine::Rect(0, 0, Global::fWidth, h), TransferParams::paramWindowTitle, *styleBox_);
    if (engine::GUI::Button(engine::Rect(0, 0, 100, h),
                            engine::GUIContentRef(Global::GetLStr("back"), Icon("Controls/ic_back")),
                            *styleButton_))
        Hide3DVisualization();
    GUISizer::EndGUI();
}

} // namespace sarnevo

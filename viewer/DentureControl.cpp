#include "viewer/DentureControl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/OverlayImage.h"
#include "scene/Interface.h"
#include "shell/GUISizer.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"
#include "viewer/ChartPage.h"
#include "viewer/HandoutMaker.h"
#include "viewer/TransferParams.h"

#include <algorithm>
#include <exception>

namespace sarnevo {

namespace {
const char* ModeName(int m) {
    switch (m) {
    case BM_SolidHead:
        return "BM_SolidHead";
    case BM_TransparentHead:
        return "BM_TransparentHead";
    case BM_InvisibleHead:
        return "BM_InvisibleHead";
    case BM_180Denture:
        return "BM_180Denture";
    default:
        return "BM_unknown";
    }
}

// How long the note on roots under an opaque gum stays.
constexpr float kRootsHintSeconds = 8;

struct HeadButton {
    float x;
    const char* icon;
    const char* name; // what the icon means, for the GUI dump and assistive technology
    int mode;         // -1: the roots toggle
};
constexpr HeadButton kHeadButtons[] = {
    {10, "Controls/ic_denture_closed", "denture", BM_InvisibleHead},
    {60, "Controls/ic_denture_180", "denture opened 180 degrees", BM_180Denture},
    {110, "Controls/ic_head_solid", "solid head", BM_SolidHead},
    {160, "Controls/ic_head_transp", "transparent head", BM_TransparentHead},
    {210, "Controls/ic_roots", "roots", -1},
};
} // namespace

std::vector<std::string> DentureControl::IconPaths() {
    std::vector<std::string> out = {"Controls/ic_back", "Controls/ic_handout", "Controls/ic_chart"};
    for (const HeadButton& hb : kHeadButtons)
        out.emplace_back(hb.icon);
    return out;
}

std::string DentureControl::GetFDIForIndex(int iIndex) {
    const int quadrant = iIndex < 8 ? 1 : 2 + (iIndex - 8) / 8;
    return std::to_string(quadrant) + std::to_string(iIndex % 8 + 1);
}

void DentureControl::NotifyNewCall() {
    iLastResult = 0;
    fCurrentOpacity = 1;
    bReset = true;
}

void DentureControl::Awake() {
    TolmiraDialog::Awake();
    if (auto* w = engine::GameObject::Find("warten")) gtxWaitScreen = w->GetComponent<engine::OverlayImage>();
    SetWaitScreen();
    textureBGTitle = Global::MakeTexture(Global::bgColorGallery);
    Global::bIn3DScene = true;
}

void DentureControl::Start() {
    // The display stays on while the app runs: a dentist explaining at the chair does not touch it.
    engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
    if (!defaultGUISkin)
        defaultGUISkin = std::make_shared<engine::GUISkin>(*engine::GUISkin::CreateDefault());
    defaultGUISkin->box.fontSize = iFontSize;
    defaultGUISkin->button.fontSize = iFontSize;
    gsPressedButton = alternativeGUISkin ? alternativeGUISkin->button : defaultGUISkin->button;
    gsPressedButton.fontSize = iFontSize;
    if (!myInterface) {
        myInterface = engine::FindObjectOfType<Interface>();
        engine::Log::Warning("3D screen: no scene model handed over; using the scene's");
    }
    InitDenture();
}

void DentureControl::InitDenture() {
    if (!myInterface) {
        engine::Log::Error("3D screen: no scene model to show the findings on");
        return;
    }
    Interface::SetBefund(TransferParams::param1, TransferParams::param2, TransferParams::param3);
    myInterface->ShowBefund(0);
    // The rebuild routine has shown the indicator in its first step; the screen hides it again at once
    // and the routine hides it for good when the findings are applied.
    if (gtxWaitScreen) gtxWaitScreen->enabled = false;
    if (!bInitialCall) bUpdateHead = true;
}

void DentureControl::SetWaitScreen() {
    if (!gtxWaitScreen) return;
    const int W = engine::Screen::width(), H = engine::Screen::height();
    gtxWaitScreen->pixelInset = engine::Rect(static_cast<float>(-(W / 2)), static_cast<float>(-(H / 2)),
                                             static_cast<float>(W), static_cast<float>(H));
}

void DentureControl::Hide3DVisualization() {
    Global::SetOff3DMode();
    if (myInterface) {
        try {
            myInterface->SetMode(BM_SolidHead);
        } catch (const std::exception& e) {
            // The way back must not depend on the head: it is hidden next anyway.
            engine::Log::Warning(std::string("3D screen: switching the head back failed: ") + e.what());
        }
        myInterface->Set3DVisualization(false);
    }
    if (Gui::bImageView && onBackToImageView) onBackToImageView();
}

void DentureControl::UpdateHead() {
    engine::Log::Info(ModeName(iHeadMode));
    if (myInterface) {
        myInterface->SetParamsHead(iHeadMode == BM_180Denture ? 90.0f : 0.0f, 0, 70, 0);
        myInterface->SetShowToothRoots(bShowRoots);
        myInterface->SetMode(iHeadMode);
    }
    bUpdateHead = false;
}

engine::Routine DentureControl::ShowNewBefundAndRoots(int i, bool bShow) {
    if (myInterface) myInterface->ShowBefund(i);
    co_await engine::NextFrame{};
    co_await engine::NextFrame{};
    // The rebuild, started first, resumes first in this frame and applies the findings; the roots
    // setting goes on top of them.
    if (myInterface) myInterface->SetShowToothRoots(bShow);
}

void DentureControl::Update() {
    // The chart page's handout: once the hand-over stands on the screen.
    if (bHandoutOnArrival && Global::b3dMode && Global::bDentureReady && myInterface &&
        myInterface->runningRoutines() == 0) {
        bHandoutOnArrival = false;
        HandoutMaker::On(*gameObject())
            ->MakeForScreen({iLastResult, iHeadMode, bShowRoots, SelectionLabels()});
    }
    Global::CheckOrientation();
    SetWaitScreen();
    if (fCurrentOpacity != fLastOpacity) {
        if (myInterface) myInterface->SetGumOpacity(BG_BothGums, fCurrentOpacity);
        fLastOpacity = fCurrentOpacity;
    }
}

// The back key is taken after every Update: the main screen, which also listens to it, must still see
// the 3D screen active in this frame, or one release would both leave 3D and close a page.
void DentureControl::LateUpdate() {
    // iOS devices have no back key; everywhere else Escape is the back key.
    if (engine::Application::platform() != engine::RuntimePlatform::IPhonePlayer &&
        engine::Input::GetKeyUp(engine::KeyCode::Escape))
        Hide3DVisualization();
}

bool DentureControl::OptionButton(const engine::Rect& r, const std::string& label, bool current) {
    // Toggles, so that the chosen value is also on in the GUI dump; the chosen one is inert.
    if (current) {
        if (!styleOptionOn_) {
            engine::GUIStyle st = gsPressedButton;
            st.onNormal = st.normal;
            st.onHover = st.hover;
            st.onActive = st.active;
            st.onFocused = st.focused;
            styleOptionOn_ = std::move(st);
        }
        engine::GUI::Toggle(r, true, label, *styleOptionOn_);
        return false;
    }
    return engine::GUI::Toggle(r, false, label, engine::GUI::CurrentSkin().button);
}

void DentureControl::DrawPhoto() {
    const auto& img = TransferParams::patImg;
    if (!img || img->width() <= 0 || img->height() <= 0) return;
    const float w = static_cast<float>(img->width()), h = static_cast<float>(img->height());
    engine::GUI::SetNextControlName("patient photo");
    engine::GUI::DrawTexture(engine::Rect(Global::fWidth - w - 5, Global::fHeight - h - 5, w, h), img);
}

void DentureControl::DrawSelection() {
    if (!TransferParams::bPatMode) return;
    const engine::Rect b = Below(rectSelectionBox);
    engine::GUI::Box(b, Global::InLanguage("Auswahl", "Selection"));
    for (int i = 0; i < 3; ++i) {
        const engine::Rect r(b.x + 15, b.y + static_cast<float>(iYOffsetAuswahl[static_cast<size_t>(i)]),
                             static_cast<float>(iButtonWidth), static_cast<float>(iButtonHeight));
        if (OptionButton(r, SelectionLabels()[static_cast<size_t>(i)], i == iLastResult)) {
            iLastResult = i;
            StartRoutine(ShowNewBefundAndRoots(i, bShowRoots));
            bInitialCall = false;
            bUpdateHead = true;
        }
    }
}

void DentureControl::DrawOpacity() {
    const engine::Rect b = Below(rectOpacityBox);
    engine::GUI::Box(b, Global::GetLStr("gumOpacity"));
    for (int i = 0; i < 3; ++i) {
        const float v = 1.0f - 0.5f * static_cast<float>(i);
        const engine::Rect r(b.x + 15,
                             b.y + static_cast<float>(iOpacityButtonsYOffset[static_cast<size_t>(i)]),
                             static_cast<float>(iButtonWidth), static_cast<float>(iButtonHeight));
        if (OptionButton(r, sOpacityButtonsLabels[static_cast<size_t>(i)], v == fCurrentOpacity))
            fCurrentOpacity = v;
    }
}

void DentureControl::MakeTitleStyle() {
    if (!styleBox) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().box;
        st.normal.background = textureBGTitle;
        st.normal.textColor = engine::Color::white();
        st.wordWrap = true;
        st.alignment = engine::TextAnchor::MiddleCenter;
        // A long title wraps beside the back button, never under it (equal on both sides: centred).
        st.padding.left = std::max(st.padding.left, 105);
        st.padding.right = std::max(st.padding.right, 105);
        styleBox = std::move(st);
    }
    styleBox->fixedWidth = Global::fWidth;
}

float DentureControl::DrawTitleBar() {
    const std::string& title = TransferParams::paramWindowTitle;
    const float h = std::max(40.0f, styleBox->CalcHeight(title, Global::fWidth));
    engine::GUI::Box(engine::Rect(0, 0, Global::fWidth, h), title, *styleBox);

    if (!styleButton) {
        engine::GUIStyle b = engine::GUI::CurrentSkin().button;
        b.normal.textColor = engine::Color::white();
        b.imagePosition = engine::ImagePosition::ImageLeft;
        b.stretchWidth = false;
        b.padding.top = 4;
        b.padding.bottom = 4;
        styleButton = std::move(b);
    }
    if (engine::GUI::Button(engine::Rect(0, 0, 100, h),
                            engine::GUIContentRef(Global::GetLStr("back"), Icon("Controls/ic_back")),
                            *styleButton))
        Hide3DVisualization();
    return h;
}

void DentureControl::DrawHeadButtons() {
    if (!styleIconButton_) {
        // The icons bring their own plate: the button's padding would only shrink them.
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageOnly;
        st.alignment = engine::TextAnchor::MiddleCenter;
        st.padding = engine::RectOffset(1, 1, 1, 1);
        // Pressed: the icon inside a frame of the chosen option's colour, so the mode shown and the
        // roots setting read at a glance.
        engine::GUIStyle on = st;
        on.onNormal = on.onHover = on.onFocused = gsPressedButton.normal;
        on.onActive = gsPressedButton.active;
        on.padding = engine::RectOffset(5, 5, 5, 5);
        styleIconButton_ = std::move(st);
        styleIconOn_ = std::move(on);
    }
    const float y = Global::fHeight - 50;
    for (const HeadButton& hb : kHeadButtons) {
        const bool on = hb.mode < 0 ? bShowRoots : hb.mode == ShownMode();
        // A press on either state acts: the mode shown applies its view again, the roots flip.
        if (engine::GUI::Toggle(engine::Rect(hb.x, y, 45, 45), on,
                                engine::GUIContentRef(Icon(hb.icon)).Named(hb.name),
                                on ? *styleIconOn_ : *styleIconButton_) == on)
            continue;
        if (hb.mode < 0) {
            bShowRoots = !bShowRoots;
            if (myInterface) myInterface->SetShowToothRoots(bShowRoots);
            // Roots inside an opaque gum change next to nothing on the screen: say why.
            fRootsHintAlpha_ =
                bShowRoots && fCurrentOpacity >= 1 && ShownMode() != BM_SolidHead ? 1.0f : 0.0f;
        } else {
            iHeadMode = hb.mode;
            UpdateHead();
        }
    }
    // The handout of what is shown, at the end of the row, clear of the other controls.
    if (engine::GUI::Button(engine::Rect(260, y, 45, 45),
                            engine::GUIContentRef(Icon("Controls/ic_handout")).Named("handout")))
        HandoutMaker::On(*gameObject())
            ->MakeForScreen({iLastResult, iHeadMode, bShowRoots, SelectionLabels()});
    // The dental chart of what is shown, beside it.
    if (engine::GUI::Button(engine::Rect(315, y, 45, 45),
                            engine::GUIContentRef(Icon("Controls/ic_chart")).Named("chart"))) {
        if (TransferParams::bPatMode)
            ChartPage::Open({TransferParams::param1, TransferParams::param2, TransferParams::param3},
                            TransferParams::paramWindowTitle);
        else
            ChartPage::Open({TransferParams::param1, TransferParams::param1, TransferParams::param1}, "");
        Global::SetOff3DMode();
        ChartPage::bFrom3D = true;
    }
}

int DentureControl::ShownMode() const {
    // A findings string can switch the head itself: the scene model knows what is shown.
    return myInterface ? myInterface->GetMode() : iHeadMode;
}

void DentureControl::DrawRootsHint() {
    // The note holds while it is true: lowering the gum, hiding the roots or the solid head end it.
    if (!bShowRoots || fCurrentOpacity < 1 || ShownMode() == BM_SolidHead) fRootsHintAlpha_ = 0;
    if (fRootsHintAlpha_ <= 0) return;
    if (engine::Event::current().type == engine::EventType::Repaint)
        fRootsHintAlpha_ = std::max(0.0f, fRootsHintAlpha_ - engine::Time::deltaTime() / kRootsHintSeconds);
    engine::GUIStyle st = engine::GUI::CurrentSkin().box;
    st.wordWrap = true;
    st.alignment = engine::TextAnchor::MiddleCenter;
    const engine::Color keep = engine::GUI::color;
    // Fading all the while, as the handout's messages do: a screen that only redraws when its picture
    // changes keeps drawing until the note is gone.
    engine::GUI::color.a = fRootsHintAlpha_;
    // Above the head row and the handout's own messages, clear of the photo in the corner.
    const float w = std::min(600.0f, Global::fWidth - 240);
    engine::GUI::Label(engine::Rect((Global::fWidth - w) / 2, Global::fHeight - 170, w, 50),
                       Global::GetLMStr("rootsUnderGum"), st);
    engine::GUI::color = keep;
}

bool DentureControl::DrawRecession() {
    rectRecessionBox.x = Global::fWidth - 110;
    engine::GUI::Box(Below(rectRecessionBox), Global::GetLStr("gumRecession"));
    bool changed = false;
    const float dt = engine::Time::deltaTime();
    // "-" shows less gum (more recession), "+" more gum.
    if (engine::GUI::RepeatButton(engine::Rect(Global::fWidth - 105, 80 + fTitleGrowth_, 40, 40), "-")) {
        fGumWeight = std::min(fGumWeight + dt, 1.0f);
        changed = true;
    }
    if (engine::GUI::RepeatButton(engine::Rect(Global::fWidth - 55, 80 + fTitleGrowth_, 40, 40), "+")) {
        fGumWeight = std::max(fGumWeight - dt, 0.0f);
        changed = true;
    }
    return changed;
}

void DentureControl::OnGUI() {
    if (!Global::b3dMode) return;
    bool weightChanged = false;
    if (bReset) {
        bReset = false;
        iHeadMode = BM_InvisibleHead;
        bUpdateHead = true;
        fGumWeight = 0;
        weightChanged = true;
    }
    if (auto* cam = GetComponent<engine::Camera>()) cam->backgroundColor = Global::bgColor3D;
    Global::bDentureReady = true;
    if (myInterface) myInterface->Set3DVisualization(true);
    Global::InitScreenSize();
    const size_t depth = GUISizer::stack.size();
    const std::shared_ptr<engine::GUISkin> previousSkin = engine::GUI::skin;
    try {
        GUISizer::BeginGUI();
        if (defaultGUISkin) engine::GUI::skin = defaultGUISkin;
        // The boxes below the title bar move down as far as a long title makes the bar grow.
        MakeTitleStyle();
        fTitleGrowth_ =
            std::max(40.0f, styleBox->CalcHeight(TransferParams::paramWindowTitle, Global::fWidth)) - 40.0f;
        DrawPhoto();
        DrawSelection();
        DrawOpacity();
        DrawTitleBar();
        DrawHeadButtons();
        DrawRootsHint();
        weightChanged |= DrawRecession();
        if (weightChanged && myInterface)
            for (int slot = 0; slot < 32; ++slot)
                myInterface->SetGumWeight(GetFDIForIndex(slot), fGumWeight);
        if (bUpdateHead) UpdateHead();
        GUISizer::EndGUI();
    } catch (const std::exception& e) {
        // A scene operation that fails ends this pass only; the next one draws the screen again.
        GUISizer::Unwind(depth);
        if (loggedFailure_ != e.what()) {
            loggedFailure_ = e.what();
            engine::Log::Error(std::string("3D screen: a control failed: ") + e.what());
        }
    }
    engine::GUI::skin = previousSkin;
}

} // namespace sarnevo

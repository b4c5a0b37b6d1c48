#include "practice/Settings.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "practice/ESConnect.h"
#include "shell/Global.h"
#include "shell/Icons.h"

namespace sarnevo {

void Settings::Awake() {
    TolmiraDialog::Awake();
    loadSettings();
}

void Settings::loadSettings() {
    kalterovesmiraid = Global::GetKalteroVesmiraID();
    bShowSearch = Global::GetShowQorvelConnect();
}

void Settings::saveSettings() {
    Global::SetKalteroVesmiraID(kalterovesmiraid);
    Global::SetShowQorvelConnect(bShowSearch);
    Global::InitToolbar();
    ESConnect::Reset();
}

void Settings::Show(Gui* g) {
    gui = g;
    BeginScroll();
    ShowBanner();
    ShowHeader(Global::GetLStr("navSettings"));
    Global::ShowToolbar(Global::Top);

    using engine::GUILayout::Width;
    engine::GUILayout::BeginVertical();
    engine::GUILayout::Label("");

    if (!toggleStyle_) {
        engine::GUIStyle t = engine::GUI::CurrentSkin().button;
        t.stretchWidth = false;
        t.padding = engine::RectOffset(15, 25, 15, 15);
        toggleStyle_ = std::move(t);
        engine::GUIStyle s = engine::GUI::CurrentSkin().button;
        s.stretchWidth = false;
        s.imagePosition = engine::ImagePosition::ImageLeft;
        s.padding.left = 15;
        s.padding.right = 25;
        s.margin.top = 40;
        saveStyle_ = std::move(s);
    }
    engine::GUILayout::BeginHorizontal();
    engine::GUILayout::Label(Global::GetLStr("qorveldentist"), {Width(Global::fWidth * 0.25f)});
    bShowSearch = engine::GUILayout::Toggle(bShowSearch,
                                            Global::GetLStr(bShowSearch ? "showPatSearch" : "hidePatSearch"),
                                            *toggleStyle_, {Width(Global::fWidth * 0.5f)});
    engine::GUILayout::EndHorizontal();

    engine::GUILayout::Label("");

    engine::GUILayout::BeginHorizontal();
    engine::GUILayout::Label(Global::GetLStr("praxId"), {Width(Global::fWidth * 0.25f)});
    engine::GUI::SetNextControlName(Global::GetLStr("praxId"));
    engine::GUILayout::TextField(kalterovesmiraid, kMaxIdChars, {Width(Global::fWidth * 0.5f)});
    engine::GUILayout::EndHorizontal();

    if (PageButton(engine::GUILayout::Button(
            engine::GUIContentRef(Global::GetLStr("save"), Icon("Controls/ic_gear")), *saveStyle_))) {
        saveSettings();
        msgAlpha = 1;
        Global::toolbarInt = Global::pageSettings;
    }

    FadeMessage();
    engine::GUIStyle confirm = engine::GUI::CurrentSkin().label;
    confirm.normal.textColor = engine::Color(1, 1, 1, msgAlpha);
    engine::GUILayout::Label(msgAlpha > 0 ? Global::GetLMStr("settingsSaved") : std::string(), confirm);

    engine::GUILayout::EndVertical();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

} // namespace sarnevo

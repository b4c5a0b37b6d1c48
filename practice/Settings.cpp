/*
 * Fills an immediate-mode settings page from the stored preferences, lets its fields edit the
 * members in place, and writes them back when the save button is pressed. Awake loads the members,
 * Show draws and edits them, and saveSettings stores them and leaves its result in saveError. Show
 * reads saveError and msgAlpha to choose between the lasting failure text and the fading
 * confirmation. Edits reach the preferences only through saveSettings.
 */
#include "practice/Settings.h"

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/PlayerPrefs.h"
#include "practice/ESConnect.h"
#include "shell/Global.h"
#include "shell/Icons.h"

#include "viewer/HandoutMaker.h"
#include "viewer/ToothWords.h"
#include <cerrno>

namespace sarnevo {

namespace {
// Warm and light enough to read on the dark page background.
const engine::Color kErrorColour(1.0f, 0.55f, 0.45f, 1.0f);
} // namespace

void Settings::Awake() {
    TolmiraDialog::Awake();
    loadSettings();
}

// Overwrites the edited members with the stored values, so calling it while the page is in use
// discards unsaved input. The handout fields come through PracticeFromPreferences.
void Settings::loadSettings() {
    kalterovesmiraid = Global::GetKalteroVesmiraID();
    bShowSearch = Global::GetShowQorvelConnect();
    const handout::Practice p = handout::PracticeFromPreferences();
    practiceName = p.name;
    practiceAddress = p.address;
    practicePhone = p.phone;
}

bool Settings::saveSettings() {
    // All are stored even when one fails: they live on for this run either way.
    const bool idSaved = Global::SetKalteroVesmiraID(kalterovesmiraid);
    // The cause is read straight after the first store, before the next one can replace it. A
    // later cause is taken only while why is still empty, so the text shown names the earliest
    // failure.
    std::string why = engine::PlayerPrefs::LastSaveError();
    int errorNumber = engine::PlayerPrefs::LastSaveErrno();
    const bool switchSaved = Global::SetShowQorvelConnect(bShowSearch);
    if (why.empty()) {
        why = engine::PlayerPrefs::LastSaveError();
        errorNumber = engine::PlayerPrefs::LastSaveErrno();
    }
    // The three handout strings are only set here; the single Save below writes them together and
    // gives one result for all three.
    engine::PlayerPrefs::SetString(handout::kPracticeNameKey, practiceName);
    engine::PlayerPrefs::SetString(handout::kPracticeAddressKey, practiceAddress);
    engine::PlayerPrefs::SetString(handout::kPracticePhoneKey, practicePhone);
    const bool practiceSaved = engine::PlayerPrefs::Save();
    if (why.empty()) why = engine::PlayerPrefs::LastSaveError();
    // Both calls come after the new values are set, because the toolbar depends on the search
    // switch and the next login on the relay number. They run after a failed write too, since the
    // values still hold for this run.
    Global::InitToolbar();
    ESConnect::Reset();
    // Cleared before the success return, so that an earlier failure does not keep Show from
    // reaching the confirmation.
    saveError.clear();
    if (idSaved && switchSaved && practiceSaved) return true;
    // The user reads the common causes in the page's language, and the file; the log has the detail.
    const std::string file = engine::PlayerPrefs::path().string();
    // A full disk and an exceeded quota share one message; a read-only file system, missing rights
    // and a path part that is no directory share the other. Any other number falls through to the
    // raw text in why, without the file name.
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        saveError = Global::GetLMStr("settingsNotSaved") + " " + Global::GetLMStr("settingsDiskFull") + " (" +
                    file + ")";
    else if (errorNumber == EROFS || errorNumber == EACCES || errorNumber == EPERM || errorNumber == ENOTDIR)
        saveError = Global::GetLMStr("settingsNotSaved") + " " + Global::GetLMStr("settingsNotWritable") +
                    " (" + file + ")";
    else
        saveError = Global::GetLMStr("settingsNotSaved") + " " + why;
    engine::Log::Error("settings: " + why);
    return false;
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

    // Both styles are copied from the skin on the first draw and then kept; toggleStyle_ stands
    // for the pair, so they must be set together. A later change of the skin's button does not
    // reach them.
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
    // The caption is chosen from the value before the click, so a switch shows its new text on the
    // next draw. Nothing is stored until the save button is pressed.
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

    // The handouts' header.
    engine::GUILayout::Label("");
    const handout::Words words = handout::AppWords();
    engine::GUILayout::Label(words("practiceHeader"));
    // The pairs hold pointers to the members, so TextField edits the page's own strings and not
    // copies. The same key gives the caption and, through it, the control's name.
    for (auto [key, value] :
         {std::pair{"practiceName", &practiceName}, std::pair{"practiceAddress", &practiceAddress},
          std::pair{"practicePhone", &practicePhone}}) {
        engine::GUILayout::BeginHorizontal();
        const std::string label = words(key);
        engine::GUILayout::Label(label, {Width(Global::fWidth * 0.25f)});
        engine::GUI::SetNextControlName(label);
        engine::GUILayout::TextField(*value, kMaxPracticeChars, {Width(Global::fWidth * 0.5f)});
        engine::GUILayout::EndHorizontal();
    }

    if (PageButton(engine::GUILayout::Button(
            engine::GUIContentRef(Global::GetLStr("save"), Icon("Controls/ic_gear")), *saveStyle_))) {
        msgAlpha = saveSettings() ? 1 : 0;
        // Saving has just rebuilt the toolbar, so the settings page is selected again explicitly.
        Global::toolbarInt = Global::pageSettings;
    }

    FadeMessage();
    if (!saveError.empty()) {
        // A failure stays until the next save: it is not something to fade away unread.
        engine::GUIStyle failed = engine::GUI::CurrentSkin().label;
        failed.normal.textColor = kErrorColour;
        failed.wordWrap = true;
        // Three quarters of the width matches a row above: 0.25 for the caption plus 0.5 for the
        // field.
        engine::GUILayout::Label(saveError, failed, {engine::GUILayout::Width(Global::fWidth * 0.75f)});
    } else {
        // The text's alpha is msgAlpha, which a successful save sets to 1. At 0 an empty label is
        // still drawn in its place.
        engine::GUIStyle confirm = engine::GUI::CurrentSkin().label;
        confirm.normal.textColor = engine::Color(1, 1, 1, msgAlpha);
        engine::GUILayout::Label(msgAlpha > 0 ? Global::GetLMStr("settingsSaved") : std::string(), confirm);
    }

    engine::GUILayout::EndVertical();
    EndScroll();
    Global::ShowToolbar(Global::Bottom);
}

} // namespace sarnevo

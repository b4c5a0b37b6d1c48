// Global: canvas size, orientation, header style and the toolbar.
#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "engine/platform/Screen.h"
#include "shell/Global.h"
#include "shell/Icons.h"

#include <stdexcept>

namespace sarnevo {

// Pins the longer side of the canvas to defaultWidth and scales the other by the aspect ratio; a
// screen that does not exceed the defaults on both sides gets a canvas of its own size. With
// defaults of 780 and 600, a 1920 x 1080 screen gives 780 x 438.75, so defaultHeight is a
// threshold and not the resulting height.
void Global::InitScreenSize() {
    const float W = static_cast<float>(engine::Screen::width());
    const float H = static_cast<float>(engine::Screen::height());
    const float D = engine::Screen::dpi();
    // Small dense screens get the smaller canvas for good: text stays readable in the hand.
    if ((D > 420 && W < 1930 && H < 1930) || (D > 300 && W < 1300 && H < 1300)) {
        defaultWidth = 780;
        defaultHeight = 600;
    }
    if (W > H) {
        if (W > defaultWidth && H > defaultHeight) {
            fWidth = defaultWidth;
            fHeight = fWidth * H / W;
        } else {
            fWidth = W;
            fHeight = H;
        }
    } else {
        // Portrait and square screens: the defaults swap roles, so 1080 x 1920 gives 438.75 x 780.
        if (W > defaultHeight && H > defaultWidth) {
            fHeight = defaultWidth;
            fWidth = fHeight * W / H;
        } else {
            fWidth = W;
            fHeight = H;
        }
    }
}

void Global::CheckOrientation() {
    using engine::DeviceOrientation;
    using engine::ScreenOrientation;
    switch (engine::Screen::deviceOrientation()) {
    case DeviceOrientation::Portrait:
        engine::Screen::SetOrientation(ScreenOrientation::Portrait);
        break;
    case DeviceOrientation::PortraitUpsideDown:
        engine::Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
        break;
    case DeviceOrientation::LandscapeLeft:
        engine::Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        break;
    case DeviceOrientation::LandscapeRight:
        engine::Screen::SetOrientation(ScreenOrientation::LandscapeRight);
        break;
    default:
        break; // flat or unknown: the screen keeps its orientation
    }
}

// Needs fWidth from InitScreenSize, which Gui::OnGUI calls first. The style copies the box of the
// skin current at the first call, so later skin changes do not reach it; the width is renewed on
// each call, because the canvas can change when the device turns.
void Global::InitStyles() {
    orientation = static_cast<int>(engine::Screen::deviceOrientation());
    if (!headerContentStyle) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().box;
        st.normal.background = MakeTexture(bgColorGallery);
        st.normal.textColor = engine::Color::white();
        st.wordWrap = true;
        st.alignment = engine::TextAnchor::MiddleCenter;
        headerContentStyle = std::move(st);
    }
    headerContentStyle->fixedWidth = fWidth;
}

// title is a key for GetLStr and img a path for Icon. The check throws before anything is written,
// so a full toolbar leaves page, the slots and iPos as they were.
void Global::AddToolBarItem(std::string_view title, std::string_view img, int& page) {
    if (iPos < 0 || static_cast<size_t>(iPos) >= toolbarContent.size())
        throw std::out_of_range("toolbar: no slot " + std::to_string(iPos) + " for \"" + std::string(title) +
                                "\"");
    page = iPos;
    toolbarContent[static_cast<size_t>(iPos)] = ToolbarItem(GetLStr(title), Icon(img));
    ++iPos;
}

void Global::InitToolbar() {
    bShowQorvelConnectButtons = bGermanVersion && GetShowQorvelConnect();
    // The count must match the calls below: four pages in either edition, settings added in the
    // German one, search added when the connect buttons show. With too few slots AddToolBarItem
    // throws and the remaining pages are dropped.
    const size_t slots = !bGermanVersion ? 4 : bShowQorvelConnectButtons ? 6 : 5;
    toolbarContent.assign(slots, ToolbarItem());
    // A page left at -1 has no slot, so a toolbar selection of 0 or more does not lead to it. With
    // six slots search is 2 and settings 3; with five, settings moves up to 2.
    pageHome = pageIndex = pageSearch = pageSettings = pageInfo = pageHelp = -1;
    iPos = 0;
    try {
        AddToolBarItem("navHome", "Controls/ic_home", pageHome);
        AddToolBarItem("index", "Controls/ic_grid", pageIndex);
        if (bShowQorvelConnectButtons) AddToolBarItem("navSearch", "Controls/ic_search", pageSearch);
        if (bGermanVersion) AddToolBarItem("navSettings", "Controls/ic_gear", pageSettings);
        AddToolBarItem("navInfo", "Controls/ic_info", pageInfo);
        AddToolBarItem("navHelp", "Controls/ic_question", pageHelp);
    } catch (const std::exception& e) {
        // The items added so far stay usable.
        engine::Log::Error(std::string("toolbar: ") + e.what());
    }
}

// Info::Show calls this with Top before its content and with Bottom after it; the platform decides
// which call draws. Gui::DrawPage reads toolbarInt before the page runs, so a new selection shows
// from the next pass.
void Global::ShowToolbar(tbPos pos) {
    if (toolbarContent.empty()) return;
    const engine::GUIStyle* st = engine::GUI::CurrentSkin().FindStyle("toolbar");
    const engine::GUIStyle& style = st ? *st : engine::GUI::CurrentSkin().button;
    if (bIsiOS) {
        if (pos != Bottom) return;
        toolbarInt = engine::GUI::Toolbar(engine::Rect(0, fHeight - static_cast<float>(bottomSpace), fWidth,
                                                       static_cast<float>(bottomSpace)),
                                          toolbarInt, toolbarContent, style);
        return;
    }
    if (pos != Top) return;
    toolbarInt = engine::GUILayout::Toolbar(toolbarInt, toolbarContent, style);
}

} // namespace sarnevo

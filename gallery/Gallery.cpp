#include "gallery/Gallery.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "shell/Global.h"
#include "shell/Gui.h"
#include "shell/Icons.h"

namespace sarnevo {

void Gallery::Show(Gui* g, const std::string&, const std::string& galleryName) {
    gui = g;
    buildImageList = false;
    const float h = 40;
    if (Global::headerContentStyle)
        engine::GUI::Box(engine::Rect(0, 0, Global::fWidth, h), galleryName, *Global::headerContentStyle);
    if (!backStyle_) {
        engine::GUIStyle st = engine::GUI::CurrentSkin().button;
        st.imagePosition = engine::ImagePosition::ImageLeft;
        st.alignment = engine::TextAnchor::MiddleCenter;
        backStyle_ = std::move(st);
    }
    if (engine::GUI::Button(engine::Rect(0, 0, 100, h),
                            engine::GUIContentRef(Global::GetLStr("back"), Icon("Controls/ic_back")),
                            *backStyle_))
        Gui::bImageView = false;
}

} // namespace sarnevo

#include "gallery/Home.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUILayout.h"
#include "shell/Global.h"

namespace sarnevo {

void Home::Show(Gui* g) {
    gui = g;
    ShowPage(Global::sAppName, [] {
        // The catalogue did not load: say why instead of showing an empty page.
        if (Global::contentErrors.empty()) return;
        engine::GUIStyle st = engine::GUI::CurrentSkin().label;
        st.wordWrap = true;
        for (const std::string& e : Global::contentErrors)
            engine::GUILayout::Label(e, st);
    });
}

} // namespace sarnevo

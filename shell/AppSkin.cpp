#include "shell/AppSkin.h"

#include "shell/Global.h"

namespace sarnevo {

std::shared_ptr<engine::GUISkin> CreateAppSkin() {
    auto skin = std::make_shared<engine::GUISkin>(*engine::GUISkin::CreateDefault());
    skin->name = "app";
    engine::GUIStyle toolbar = skin->button;
    toolbar.name = "toolbar";
    toolbar.imagePosition = engine::ImagePosition::ImageAbove;
    toolbar.alignment = engine::TextAnchor::MiddleCenter;
    toolbar.fixedHeight = 64;
    toolbar.fontSize = 14;
    toolbar.padding = engine::RectOffset(4, 4, 6, 6);
    skin->customStyles.push_back(std::move(toolbar));
    return skin;
}

std::shared_ptr<engine::GUISkin> CreateSelectedSkin() {
    auto skin = CreateAppSkin();
    skin->name = "app-selected";
    // A light face with dark text stands out from the dark buttons around it, in every state alike:
    // pressing the current option does nothing.
    auto face = Global::MakeTexture({0.62f, 0.80f, 0.95f, 1});
    for (engine::GUIStyleState* st : {&skin->button.normal, &skin->button.hover, &skin->button.active})
        *st = engine::GUIStyleState{face, engine::Color(0.05f, 0.1f, 0.2f, 1)};
    return skin;
}

} // namespace sarnevo

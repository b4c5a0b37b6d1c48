/*
 * Places the GUI canvas on the screen by replacing GUI::matrix for the length of a pass. BeginGUI
 * saves the current matrix on the stack and EndGUI puts it back, so passes can nest if each closes
 * its own. Unwind closes the passes that an aborted one left open.
 */
#include "shell/GUISizer.h"

#include "engine/core/Log.h"
#include "engine/gui/GUI.h"
#include "engine/platform/Screen.h"
#include "shell/Global.h"

namespace sarnevo {

void GUISizer::Fit(float W, float H, float cw, float ch, float& s, engine::Vector2& offset) {
    // Global's canvas size starts at zero; until it is set, no scaling is applied and nothing is
    // divided by zero.
    if (cw <= 0 || ch <= 0 || W <= 0 || H <= 0) {
        s = 1;
        offset = {0, 0};
        return;
    }
    // The screen is narrower than the canvas, so the width decides. A 1000 x 500 canvas on 800 x
    // 600 pixels gets s = 0.8, is 400 pixels high and starts 100 pixels down.
    if (W / H < cw / ch) {
        s = W / cw;
        offset = {0, (H - s * ch) / 2};
    } else {
        s = H / ch;
        offset = {(W - s * cw) / 2, 0};
    }
}

void GUISizer::BeginGUI() {
    stack.push_back(engine::GUI::matrix);
    float s = 1;
    engine::Vector2 off{0, 0};
    Fit(static_cast<float>(engine::Screen::width()), static_cast<float>(engine::Screen::height()),
        Global::fWidth, Global::fHeight, s, off);
    // Scale first, then translate: the offset is in pixels.
    const engine::Matrix4x4 canvas =
        glm::translate(engine::Matrix4x4(1.0f), engine::Vector3(off.x, off.y, 0)) *
        glm::scale(engine::Matrix4x4(1.0f), engine::Vector3(s, s, 1));
    // The canvas transform is applied first and the saved one after it, so a nested pass inherits
    // the outer transform.
    engine::GUI::matrix = stack.back() * canvas;
}

void GUISizer::EndGUI() {
    if (stack.empty()) {
        engine::Log::Error("GUISizer: EndGUI without a matching BeginGUI");
        return;
    }
    engine::GUI::matrix = stack.back();
    stack.pop_back();
}

void GUISizer::Unwind(size_t depth) {
    // The caller notes stack.size() before the pass; if nothing was left open, this does nothing.
    while (stack.size() > depth)
        EndGUI();
}

} // namespace sarnevo

#include "practice/Login.h"

#include "engine/gui/GUI.h"
#include "shell/Global.h"

#include <algorithm>

namespace sarnevo {

namespace {
// A UTF-8 character takes at most four bytes: the field never outgrows this buffer.
constexpr size_t kPasswordBytes = 4 * Login::kMaxChars + 4;
// The rows start 25 units down, below a title band of about 20; a skin with a taller band moves them
// (and the window's bottom) down by the difference, so that the title never covers the first row.
int TitleExtra() {
    const int band = engine::GUI::CurrentSkin().window.padding.top - 6;
    return std::max(0, band + 4 - 25);
}
} // namespace

void Login::Show() {
    const float x = (Global::fWidth - static_cast<float>(windowWidth)) / 2;
    const float y = std::max(10.0f, (Global::fHeight - static_cast<float>(windowHeight)) / 2 - 150);
    const engine::Rect r(x, y, static_cast<float>(windowWidth),
                         static_cast<float>(windowHeight + TitleExtra()));
    windowRect = engine::GUI::Window(
        0, r, [this](int id) { WindowFunction(id); }, Global::GetLStr("loginqorvel"));
}

void Login::WindowFunction(int) {
    const auto f = [](int v) { return static_cast<float>(v); };
    const float fieldW = f(windowWidth - textFieldLeft - margin);
    const int top = 25 + TitleExtra();
    engine::GUI::Label(engine::Rect(f(margin), f(top), f(labelWidth), f(rowHeight)),
                       Global::GetLStr("loginname"));
    engine::GUI::SetNextControlName(Global::GetLStr("loginname"));
    engine::GUI::TextField(engine::Rect(f(textFieldLeft), f(top), fieldW, f(rowHeight)), loginName,
                           kMaxChars);
    const int e = top + rowHeight + margin;
    engine::GUI::Label(engine::Rect(f(margin), f(e), f(labelWidth), f(rowHeight)),
                       Global::GetLStr("password"));
    engine::GUI::SetNextControlName(Global::GetLStr("password"));
    engine::GUI::PasswordField(engine::Rect(f(textFieldLeft), f(e), fieldW, f(rowHeight)),
                               pw.Edit(kPasswordBytes), U'*', kMaxChars);
    const float buttonW = f(windowWidth - 2 * margin);
    if (engine::GUI::Button(engine::Rect(f(margin), f(e + 2 * rowHeight), buttonW, f(buttonHeight)),
                            Global::GetLStr("submit")))
        bSubmitted = true;
    if (engine::GUI::Button(
            engine::Rect(f(margin), f(buttonHeight + e + 2 * rowHeight + margin), buttonW, f(buttonHeight)),
            Global::GetLStr("cancel"))) {
        bLoginCanceled = true;
        pw.Clear();
    }
}

void Login::Reset() {
    bSubmitted = false;
    bLoginCanceled = false;
    pw.Clear();
}

} // namespace sarnevo

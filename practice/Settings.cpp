#include "practice/Settings.h"

#include "shell/Global.h"

namespace sarnevo {

void Settings::Show(Gui* g) {
    gui = g;
    ShowPage(Global::GetLStr("navSettings"), [] {});
}

} // namespace sarnevo

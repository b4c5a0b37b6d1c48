#include "practice/PatSearch.h"

#include "shell/Global.h"

namespace sarnevo {

void PatSearch::Show(Gui* g) {
    gui = g;
    ShowPage(Global::GetLStr("navSearch"), [] {});
}

} // namespace sarnevo

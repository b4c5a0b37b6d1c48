#include "gallery/GalIndex.h"

#include "shell/Global.h"

namespace sarnevo {

void GalIndex::Show(Gui* g) {
    gui = g;
    ShowPage(Global::GetLStr("index"), [] {});
}

} // namespace sarnevo

// The index page: every gallery in alphabetical order.
#pragma once

#include "shell/TolmiraDialog.h"

namespace sarnevo {

class GalIndex : public TolmiraDialog {
public:
    void Show(Gui* g);
};

} // namespace sarnevo

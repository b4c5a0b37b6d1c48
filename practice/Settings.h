// The settings page of the main edition: the practice link's switch and relay number.
#pragma once

#include "shell/TolmiraDialog.h"

namespace sarnevo {

class Settings : public TolmiraDialog {
public:
    void Show(Gui* g);
};

} // namespace sarnevo

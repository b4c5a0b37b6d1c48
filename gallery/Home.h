// The start page: the topic categories, each expanding to its galleries.
#pragma once

#include "shell/TolmiraDialog.h"

namespace sarnevo {

class Home : public TolmiraDialog {
public:
    void Show(Gui* g);
};

} // namespace sarnevo

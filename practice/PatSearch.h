// The patient search page of the practice link.
#pragma once

#include "shell/TolmiraDialog.h"

namespace sarnevo {

class PatSearch : public TolmiraDialog {
public:
    // Waiting for a picked patient's findings to open the 3D screen.
    inline static bool bWaitForPat = false;

    void Show(Gui* g);
    // The 3D screen is showing: the wait is over.
    static void SearchDone() { bWaitForPat = false; }
};

} // namespace sarnevo

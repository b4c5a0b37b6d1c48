// Static application state shared by every screen; survives scene changes.
#pragma once

#include <string>

namespace sarnevo {

class Global {
public:
    // --- application state and localisation ---

    // --- practice link (preference accessors) ---

    // --- start-up and scene switching ---
};

} // namespace sarnevo

// Fits the GUI canvas (Global::fWidth x Global::fHeight units) into the screen: uniform scale, centred
// along the side that has room left. Every pass that calls BeginGUI calls EndGUI once.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace sarnevo {

class GUISizer {
public:
    // Saved GUI transforms, innermost last.
    inline static std::vector<engine::Matrix4x4> stack;

    // Saves the current GUI transform and installs the canvas transform on top of it.
    static void BeginGUI();
    // Restores the transform saved by the matching BeginGUI.
    static void EndGUI();
    // Restores and drops every transform saved since the stack had `depth` entries (a failed pass).
    static void Unwind(size_t depth);

    // The canvas transform for a screen of w x h pixels: scale s and offset (pixels).
    static void Fit(float screenW, float screenH, float canvasW, float canvasH, float& s,
                    engine::Vector2& offset);
};

} // namespace sarnevo

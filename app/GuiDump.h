// The GUI dump: one JSON line per dumped frame with the page shown and every control drawn in the last
// repaint (kind, visible text, accessible name, picture, rectangle in pixels from the top left, tap point in
// input coordinates from the bottom left, state). Tests press controls by their text with it; it is also the
// app's accessibility tree.
#pragma once

#include <string>

namespace sarnevo::app {

// The page the main screen or the 3D screen shows now ("home", "3d", ...; "none" without a screen).
std::string CurrentPage();
// The dump of the last repaint as one line of JSON (no line break).
std::string GuiDumpLine(int frame);

} // namespace sarnevo::app

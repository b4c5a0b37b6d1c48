// What the GUI draws: clipped, textured, coloured quads in screen pixels (origin top left), in order.
// The GUI fills it in its Repaint pass; the renderer draws it over the 3D view. Text arrives as glyph
// quads that sample a glyph atlas texture.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace engine {

struct DrawCommand {
    Rect rect;           // pixels, origin top left of the screen
    Rect uv{0, 0, 1, 1}; // texture coordinates of the quad's bottom-left corner and size
    Color color = Color::white();
    std::shared_ptr<Texture2D> texture; // nullptr: flat colour
    Rect clip;                          // pixels, origin top left; width or height <= 0: no clipping
    bool alphaOnlyTexture = false;      // glyph atlases: the texture's alpha times color
};

struct DrawList {
    std::vector<DrawCommand> commands;
    void Clear() { commands.clear(); }
    void Add(DrawCommand c) { commands.push_back(std::move(c)); }
};

// The list of the current frame: the GUI writes it, the renderer reads it.
DrawList& CurrentDrawList();

} // namespace engine

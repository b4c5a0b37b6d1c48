/*
 * Paints a draw list into a floating-point colour image on the CPU and converts it to Color32 at
 * the end. Commands are taken in list order, so a later quad blends over the earlier ones. Each
 * rectangle is cut to its clip and rounded to whole pixels; each covered pixel then samples the
 * texture at its centre and is blended by its alpha.
 */
#include "engine/gui/DrawListRaster.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<Color32> RasterizeDrawList(const DrawList& list, int width, int height, Color background) {
    width = std::clamp(width, 1, 16384);
    height = std::clamp(height, 1, 16384);
    std::vector<Color> img(static_cast<size_t>(width) * static_cast<size_t>(height), background);
    for (const DrawCommand& c : list.commands) {
        if (c.rect.width <= 0 || c.rect.height <= 0) continue;
        float x0 = c.rect.x, y0 = c.rect.y, x1 = c.rect.xMax(), y1 = c.rect.yMax();
        if (c.clip.width > 0 && c.clip.height > 0) {
            x0 = std::max(x0, c.clip.x);
            y0 = std::max(y0, c.clip.y);
            x1 = std::min(x1, c.clip.xMax());
            y1 = std::min(y1, c.clip.yMax());
        }
        // Edges round to the nearest pixel: x from 10.4 to 20.6 covers columns 10 to 20. Two quads
        // that share an edge round it alike, so they neither overlap nor leave a gap.
        const int px0 = std::max(0, static_cast<int>(std::floor(x0 + 0.5f)));
        const int py0 = std::max(0, static_cast<int>(std::floor(y0 + 0.5f)));
        const int px1 = std::min(width, static_cast<int>(std::floor(x1 + 0.5f)));
        const int py1 = std::min(height, static_cast<int>(std::floor(y1 + 0.5f)));
        for (int py = py0; py < py1; ++py)
            for (int px = px0; px < px1; ++px) {
                Color src = c.color;
                if (c.texture && c.texture->width() > 0) {
                    const float u =
                        c.uv.x + (static_cast<float>(px) + 0.5f - c.rect.x) / c.rect.width * c.uv.width;
                    // Measured from the unclipped rectangle's bottom edge, because v grows upwards
                    // while py grows downwards. Clipping therefore cuts the picture instead of
                    // squeezing it.
                    const float v = c.uv.y + (c.rect.yMax() - (static_cast<float>(py) + 0.5f)) /
                                                 c.rect.height * c.uv.height;
                    const Texture2D& tx = *c.texture;
                    Color t;
                    if (tx.filterMode == FilterMode::Point) {
                        // Nearest texel, wrapped or clamped as the texture says.
                        auto pick = [&](float f, int n) {
                            int i = static_cast<int>(std::floor(f * static_cast<float>(n)));
                            if (tx.wrapMode == WrapMode::Clamp) return std::clamp(i, 0, n - 1);
                            // The remainder of a negative index is negative in C++: with n = 4,
                            // index -1 stays -1 and becomes 3 below.
                            i %= n;
                            return i < 0 ? i + n : i;
                        };
                        t = tx.GetPixel(pick(u, tx.width()), pick(v, tx.height()));
                    } else {
                        t = tx.GetPixelBilinear(u, v);
                    }
                    if (c.alphaOnlyTexture)
                        src.a *= t.a;
                    else
                        src = src * t;
                }
                const float a = std::clamp(src.a, 0.0f, 1.0f);
                if (a <= 0) continue;
                Color& d =
                    img[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)];
                d = {src.r * a + d.r * (1 - a), src.g * a + d.g * (1 - a), src.b * a + d.b * (1 - a),
                     a + d.a * (1 - a)};
            }
    }
    std::vector<Color32> out(img.size());
    for (size_t i = 0; i < img.size(); ++i)
        out[i] = Color32::From(img[i]);
    return out;
}

} // namespace engine

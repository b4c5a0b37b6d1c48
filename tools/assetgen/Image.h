// RGBA8 images for the generated textures. Row 0 is the bottom row, as in the engine's textures;
// the PNG writer flips to the file's top-first order.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};
Rgba ToRgba(glm::vec4 c);
inline Rgba ToRgba(glm::vec3 c) {
    return ToRgba(glm::vec4(c, 1));
}

class Image {
public:
    Image(int w, int h, Rgba fill = {0, 0, 0, 0});
    int width() const { return w_; }
    int height() const { return h_; }
    Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * w_ + x]; }
    const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * w_ + x]; }
    void Set(int x, int y, Rgba c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) at(x, y) = c;
    }
    void Blend(int x, int y, glm::vec4 c); // c.a is the coverage
    void FillRect(int x, int y, int w, int h, Rgba c);
    void Disc(float cx, float cy, float r, glm::vec4 c);
    void Line(float x0, float y0, float x1, float y1, float width, glm::vec4 c);
    bool WritePng(const std::string& path) const;

private:
    int w_, h_;
    std::vector<Rgba> px_;
};

// Text with DejaVu Sans (stb_truetype). Baseline at y (bottom-up pixel rows); returns the advance.
class Font {
public:
    bool Load(const std::string& ttfPath);
    // Draws text whose glyph boxes sit on baseline y, x growing to the right.
    float Draw(Image& img, const std::string& text, float x, float baseline, float pixelHeight,
               glm::vec4 color) const;
    float Measure(const std::string& text, float pixelHeight) const;
    bool loaded() const { return !data_.empty(); }

private:
    std::vector<uint8_t> data_;
};

} // namespace assetgen

/*
 * Pixel drawing and text for generated textures. Discs, lines and glyphs are each turned into a
 * coverage per pixel, and that coverage scales the alpha handed to Blend, the one place where the
 * drawn colour is mixed into the buffer. Blend drops coordinates outside the image, so shapes may
 * run over an edge. Rows stay bottom-up in memory and are turned over only when the PNG is
 * written. A font holds just the file's bytes and sets up its stb state again in each call, so
 * text has no width and draws nothing until a load has succeeded.
 */
#include "Image.h"

#include <stb/stb_image_write.h>
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace assetgen {

// Clamping comes before scaling so that out-of-range colours saturate instead of wrapping in the
// byte: 1.2 gives 255, and 0.5 gives 127.5, rounded to 128.
Rgba ToRgba(glm::vec4 c) {
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {q(c.x), q(c.y), q(c.z), q(c.w)};
}

Image::Image(int w, int h, Rgba fill) : w_(w), h_(h), px_(static_cast<size_t>(w) * h, fill) {}

void Image::Blend(int x, int y, glm::vec4 c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Rgba& p = at(x, y);
    float a = std::clamp(c.w, 0.0f, 1.0f);
    auto mix = [a](uint8_t d, float s) {
        return static_cast<uint8_t>(std::lround(d * (1 - a) + std::clamp(s, 0.f, 1.f) * 255 * a));
    };
    p.r = mix(p.r, c.x);
    p.g = mix(p.g, c.y);
    p.b = mix(p.b, c.z);
    // Alpha gains a share of what is still missing to 255, so repeated strokes build up: half
    // coverage takes 0 to 128 and then to 192.
    p.a = static_cast<uint8_t>(std::lround(std::min(255.0f, p.a + a * (255 - p.a))));
}

void Image::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            Set(i, j, c);
}

void Image::Disc(float cx, float cy, float r, glm::vec4 c) {
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
        for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // A one pixel wide ramp around the radius smooths the edge: for r = 5, a pixel centre
            // at 4.5 gets 1, at 5 gets 0.5 and at 5.5 gets 0.
            float cov = std::clamp(r - d + 0.5f, 0.0f, 1.0f);
            if (cov > 0) Blend(x, y, {c.x, c.y, c.z, c.w * cov});
        }
}

void Image::Line(float x0, float y0, float x1, float y1, float width, glm::vec4 c) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // Two stamps per pixel of length leave no gaps; the minimum of one keeps t from dividing by
    // zero when both ends coincide.
    int steps = std::max(1, static_cast<int>(len * 2));
    for (int s = 0; s <= steps; ++s) {
        float t = float(s) / steps;
        float x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        for (int yy = static_cast<int>(y - width); yy <= static_cast<int>(y + width); ++yy)
            for (int xx = static_cast<int>(x - width); xx <= static_cast<int>(x + width); ++xx) {
                float d = std::hypot(xx + 0.5f - x, yy + 0.5f - y);
                float cov = std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
                // Neighbouring stamps overlap, so each adds only 0.35 of its coverage and the
                // stroke fills up over several.
                if (cov > 0) Blend(xx, yy, {c.x, c.y, c.z, c.w * cov * 0.35f});
            }
    }
}

bool Image::WritePng(const std::string& path) const {
    std::vector<uint8_t> top(static_cast<size_t>(w_) * h_ * 4);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const Rgba& p = at(x, h_ - 1 - y);
            uint8_t* d = &top[(static_cast<size_t>(y) * w_ + x) * 4];
            d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = p.a;
        }
    return stbi_write_png(path.c_str(), w_, h_, 4, top.data(), w_ * 4) != 0;
}

bool Font::Load(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    data_.assign(std::istreambuf_iterator<char>(f), {});
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, data_.data(), 0)) {
        // Emptying the bytes makes loaded() false again after a file that stb cannot parse.
        data_.clear();
        return false;
    }
    return true;
}

float Font::Measure(const std::string& text, float ph) const {
    if (data_.empty()) return 0;
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data_.data(), 0);
    float scale = stbtt_ScaleForPixelHeight(&info, ph), x = 0;
    for (unsigned char ch : text) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
        x += adv * scale;
    }
    return x;
}

float Font::Draw(Image& img, const std::string& text, float x, float baseline, float ph,
                 glm::vec4 color) const {
    if (data_.empty()) return 0;
    stbtt_fontinfo info;
    stbtt_InitFont(&info, data_.data(), 0);
    float scale = stbtt_ScaleForPixelHeight(&info, ph);
    const float start = x;
    for (unsigned char ch : text) {
        int adv, lsb, x0, y0, x1, y1;
        stbtt_GetCodepointHMetrics(&info, ch, &adv, &lsb);
        stbtt_GetCodepointBitmapBox(&info, ch, scale, scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w > 0 && h > 0) {
            std::vector<uint8_t> bmp(static_cast<size_t>(w) * h);
            stbtt_MakeCodepointBitmap(&info, bmp.data(), w, h, w, scale, scale, ch);
            // Only the pixel position is rounded; x itself keeps its fraction, so rounding errors
            // do not add up along the text.
            int ox = static_cast<int>(std::lround(x)) + x0;
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    float cov = bmp[static_cast<size_t>(j) * w + i] / 255.0f;
                    // stb rows go downwards from y0 (above the baseline is negative)
                    int py = static_cast<int>(std::lround(baseline)) - (y0 + j);
                    if (cov > 0) img.Blend(ox + i, py, {color.x, color.y, color.z, color.w * cov});
                }
        }
        x += adv * scale;
    }
    return x - start;
}

} // namespace assetgen

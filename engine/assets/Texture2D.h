// A 2D texture whose RGBA8 pixels stay on the CPU: the system reads and paints them and uploads on
// Apply(). Pixel (0, 0) is the bottom-left corner, as texture coordinate (0, 0).
#pragma once

#include "engine/assets/GpuResource.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

class Texture2D {
public:
    Texture2D(int width, int height, bool mipmap = true);
    // Takes over ready pixels (rows bottom to top; resized to width x height if they do not fit), so that
    // textures made from other pixels are not first filled for nothing.
    Texture2D(int width, int height, std::vector<Color32> pixels, bool mipmap = true);

    std::string name;
    std::string resourcePath; // the path it was loaded by ("Controls/ic_home"); empty when made in code
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;
    // Pixels per GUI canvas unit: icons are drawn at several times their canvas size so that they
    // stay sharp on scaled canvases, and the GUI sizes them by pointSize().
    int pixelsPerPoint = 1;

    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmap() const { return mipmap_; }
    // The size in canvas units: pixels divided by pixelsPerPoint.
    Vector2 pointSize() const {
        const float d = static_cast<float>(pixelsPerPoint > 0 ? pixelsPerPoint : 1);
        return {static_cast<float>(width_) / d, static_cast<float>(height_) / d};
    }

    Color32 GetPixel32(int x, int y) const;   // clamped to the edges
    void SetPixel32(int x, int y, Color32 c); // ignored outside
    Color GetPixel(int x, int y) const { return GetPixel32(x, y).ToColor(); }
    void SetPixel(int x, int y, const Color& c) { SetPixel32(x, y, Color32::From(c)); }
    // Block access, rows bottom to top; a block reaching outside the texture is rejected (false).
    bool GetPixels32(int x, int y, int w, int h, std::vector<Color32>& out) const;
    bool SetPixels32(int x, int y, int w, int h, std::span<const Color32> block);
    const std::vector<Color32>& pixels32() const { return pixels_; }
    std::vector<Color32>& pixels32() { return pixels_; }
    void Fill(Color32 c);
    // Texture coordinates -> colour, bilinear, wrapping as the texture says.
    Color GetPixelBilinear(float u, float v) const;

    // New size; the pixels become transparent black.
    void Reinitialize(int width, int height);

    // Marks the CPU pixels as changed; the renderer uploads them before the next draw.
    void Apply(bool updateMipmaps = true);
    uint64_t version() const { return version_; }
    bool mipmapsDirty() const { return mipmapsDirty_; }

    // Replaces size and pixels with a decoded PNG or JPEG. On failure nothing changes.
    bool LoadImage(std::span<const uint8_t> bytes, std::string* error = nullptr);
    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 90) const;
    // FNV-1a of size and pixels (scene dumps and tests compare generated textures by it).
    uint64_t PixelHash() const;

    std::unique_ptr<GpuResource> gpu;

private:
    int width_, height_;
    bool mipmap_;
    uint64_t version_ = 1;
    bool mipmapsDirty_ = true;
    std::vector<Color32> pixels_;
};

// Decodes PNG or JPEG bytes; nullptr (and a reason) when they are not an image we can read.
// maxSide rejects images larger than that in either direction before their pixels are decoded.
std::shared_ptr<Texture2D> DecodeImage(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                       int maxSide = 16384);
// Writes RGBA8 rows, top row first, as PNG through the one writer (engine/core/OutputFile.h): the
// file is whole or untouched. False with *error ("cannot write <path>: <cause>") otherwise.
bool WritePNG(const std::string& path, int width, int height, const uint8_t* rgbaTopFirst,
              std::string* error = nullptr);

} // namespace engine

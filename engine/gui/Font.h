// Fonts for the GUI: a family of up to four faces (regular, bold, italic, bold italic) read with
// FreeType and shaped with HarfBuzz, and the glyph atlases the text quads sample.
//
// Shaping works in font units, so a shaped text measures the same at every scale; glyphs are
// rasterised at the final pixel size (font size times the GUI transform's scale) so that text stays
// crisp on dense screens. Each face keeps one atlas per pixel size.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/gui/GUITypes.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;
struct hb_font_t;
struct hb_buffer_t;

namespace engine {

// Where a glyph sits in its atlas and how to place it, in pixels of its size.
struct GlyphSlot {
    int page = -1;           // -1: nothing to draw (space, missing bitmap)
    Rect uv;                 // bottom-left corner and size in texture coordinates
    float left = 0, top = 0; // bitmap offset from the pen position (top: up from the baseline)
    float width = 0, height = 0;
};

class GlyphAtlas {
public:
    GlyphAtlas(FT_FaceRec_* face, int pixelSize);
    const GlyphSlot& Get(uint32_t glyphIndex);
    const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }
    int pixelSize() const { return pixelSize_; }
    // Uploads pages that received glyphs since the last call.
    void ApplyChanges();

private:
    GlyphSlot Rasterise(uint32_t glyphIndex);
    FT_FaceRec_* face_;
    int pixelSize_;
    int pageSize_;
    std::vector<std::shared_ptr<Texture2D>> pages_;
    std::vector<bool> dirty_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    std::unordered_map<uint32_t, GlyphSlot> slots_;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    // Nothing (and a reason) when the file cannot be read as a font.
    static std::unique_ptr<FontFace> Load(const std::filesystem::path& file, std::string* error = nullptr);

    // Metrics per unit of font size.
    float ascent() const { return ascent_; }
    float descent() const { return descent_; } // positive, below the baseline
    float lineSpacing() const { return lineSpacing_; }
    float unitsPerEm() const { return upem_; }
    hb_font_t* hbFont() const { return hb_; }
    GlyphAtlas& Atlas(int pixelSize);
    void ApplyChanges();
    const std::string& path() const { return path_; }

private:
    FontFace() = default;
    std::string path_;
    FT_FaceRec_* ft_ = nullptr;
    hb_font_t* hb_ = nullptr;
    float upem_ = 1000, ascent_ = 0.8f, descent_ = 0.2f, lineSpacing_ = 1.2f;
    std::unordered_map<int, std::unique_ptr<GlyphAtlas>> atlases_;
};

class Font {
public:
    // DejaVu Sans with its bold, oblique and bold oblique faces, loaded once. Missing faces fall back to
    // the regular one; when even that is missing the font draws nothing and says so in the log.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> Load(const std::filesystem::path& regular,
                                      const std::filesystem::path& bold = {},
                                      const std::filesystem::path& italic = {},
                                      const std::filesystem::path& boldItalic = {});

    std::string name;
    // The face for a style; nullptr only when the font has no usable face at all.
    FontFace* Face(FontStyle style) const;
    bool valid() const { return Face(FontStyle::Normal) != nullptr; }
    int id() const { return id_; }
    // Uploads the glyphs rasterised during this pass (once per repaint).
    void ApplyChanges();

private:
    std::array<std::unique_ptr<FontFace>, 4> faces_;
    int id_ = 0;
};

// Largest font size in GUI units and largest rasterised pixel size: larger requests are clamped
// rather than filling memory with giant glyphs.
constexpr float kMaxFontSize = 400.0f;
constexpr int kMaxGlyphPixels = 512;

} // namespace engine

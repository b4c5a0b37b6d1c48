/*
 * Loads font files and turns glyphs into slots on atlas textures. A Font owns up to four faces; a
 * face opens its file in FreeType for bitmaps and in HarfBuzz for shaping, and makes a GlyphAtlas
 * for a pixel size when it is first asked for. GlyphAtlas::Get rasterises a glyph on its first
 * request, packs it onto the newest page and remembers the slot. The atlases of a face share its
 * one FreeType face, whose current size changes as they take turns.
 */
#include "engine/gui/Font.h"

#include "engine/core/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#ifndef SARNEVO_FONT_DIR
#define SARNEVO_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace engine {
namespace {
// Initialised on the first call. A failure is remembered as nullptr, so it is logged once and each
// later FontFace::Load fails with a reason.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("GUI: FreeType could not be initialised; text will not be drawn");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}
int NextFontId() {
    static int n = 0;
    return ++n;
}
} // namespace

// ---- GlyphAtlas -------------------------------------------------------------------------------

GlyphAtlas::GlyphAtlas(FT_FaceRec_* face, int pixelSize) : face_(face), pixelSize_(pixelSize) {
    pageSize_ = pixelSize <= 32 ? 512 : pixelSize <= 128 ? 1024 : 2048;
}

// Slots without a bitmap are stored too, so a space or a glyph that fails to load is not tried
// again. The returned reference stays valid when more glyphs are added, since unordered_map does
// not move its elements.
const GlyphSlot& GlyphAtlas::Get(uint32_t glyphIndex) {
    auto it = slots_.find(glyphIndex);
    if (it != slots_.end()) return it->second;
    return slots_.emplace(glyphIndex, Rasterise(glyphIndex)).first->second;
}

GlyphSlot GlyphAtlas::Rasterise(uint32_t glyphIndex) {
    GlyphSlot slot;
    if (!face_) return slot;
    // Another atlas of this face may have left it at its own size, so the size is checked before
    // each load.
    if (!face_->size || face_->size->metrics.y_ppem != pixelSize_)
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize_));
    if (FT_Load_Glyph(face_, glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return slot;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
    if (w <= 0 || h <= 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) return slot;
    constexpr int pad = 2;
    if (w + pad > pageSize_ || h + pad > pageSize_) return slot;
    // Glyphs fill a shelf from left to right; when the row is full, the next shelf starts below
    // the tallest glyph of this one. The pad leaves one free pixel on each side, which keeps
    // bilinear sampling from picking up a neighbour.
    if (pages_.empty() || shelfX_ + w + pad > pageSize_) {
        shelfX_ = 0;
        shelfY_ += shelfH_;
        shelfH_ = 0;
    }
    if (pages_.empty() || shelfY_ + h + pad > pageSize_) {
        auto tex = std::make_shared<Texture2D>(pageSize_, pageSize_, false);
        tex->name = "GUI glyphs " + std::to_string(pixelSize_) + "px";
        tex->filterMode = FilterMode::Bilinear;
        tex->wrapMode = WrapMode::Clamp;
        tex->Fill({255, 255, 255, 0});
        pages_.push_back(std::move(tex));
        dirty_.push_back(true);
        shelfX_ = shelfY_ = shelfH_ = 0;
    }
    Texture2D& page = *pages_.back();
    const int px = shelfX_ + 1, py = shelfY_ + 1; // top-down position on the page
    for (int r = 0; r < h; ++r) {
        // FreeType's pitch is the step to the next row down and may differ from the width.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        const int ty = pageSize_ - 1 - (py + r); // texture rows run bottom to top
        for (int c = 0; c < w; ++c)
            page.SetPixel32(px + c, ty, {255, 255, 255, row[c]});
    }
    shelfX_ += w + pad;
    shelfH_ = std::max(shelfH_, h + pad);
    // Marked at once, whatever font it belongs to: the renderer uploads the page before it draws.
    page.Apply(false);
    dirty_.back() = false;
    const float inv = 1.0f / static_cast<float>(pageSize_);
    slot.page = static_cast<int>(pages_.size()) - 1;
    // The v of the glyph's lowest row: on a 512 page with py = 1 and h = 10 it is 501 / 512,
    // matching row 501 written above.
    slot.uv = Rect(px * inv, static_cast<float>(pageSize_ - (py + h)) * inv, w * inv, h * inv);
    slot.left = static_cast<float>(face_->glyph->bitmap_left);
    slot.top = static_cast<float>(face_->glyph->bitmap_top);
    slot.width = static_cast<float>(w);
    slot.height = static_cast<float>(h);
    return slot;
}

void GlyphAtlas::ApplyChanges() {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (dirty_[i]) {
            pages_[i]->Apply(false);
            dirty_[i] = false;
        }
}

// ---- FontFace ---------------------------------------------------------------------------------

FontFace::~FontFace() {
    // The atlases hold the raw FreeType face pointer, so they go before the face does.
    atlases_.clear();
    if (hb_) hb_font_destroy(hb_);
    if (ft_) FT_Done_Face(ft_);
}

std::unique_ptr<FontFace> FontFace::Load(const std::filesystem::path& file, std::string* error) {
    FT_Library lib = Library();
    if (!lib) {
        if (error) *error = "FreeType is not available";
        return nullptr;
    }
    std::unique_ptr<FontFace> f(new FontFace());
    f->path_ = file.string();
    if (FT_New_Face(lib, f->path_.c_str(), 0, &f->ft_) != 0 || !f->ft_) {
        f->ft_ = nullptr;
        if (error) *error = "cannot read font file " + f->path_;
        return nullptr;
    }
    if (!FT_IS_SCALABLE(f->ft_)) {
        if (error) *error = "font is not scalable: " + f->path_;
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create_from_file(f->path_.c_str());
    hb_face_t* face = hb_face_create(blob, 0);
    // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
    // so the local references can be dropped.
    hb_blob_destroy(blob);
    f->hb_ = hb_font_create(face);
    hb_face_destroy(face);
    f->upem_ = static_cast<float>(f->ft_->units_per_EM > 0 ? f->ft_->units_per_EM : 1000);
    const int upem = static_cast<int>(f->upem_);
    // With the scale set to the units per em, shaping results come out in font units.
    hb_font_set_scale(f->hb_, upem, upem);
    f->ascent_ = static_cast<float>(f->ft_->ascender) / f->upem_;
    // FreeType gives the descender as a negative number: -400 with 2000 units per em becomes 0.2.
    f->descent_ = -static_cast<float>(f->ft_->descender) / f->upem_;
    f->lineSpacing_ = std::max(static_cast<float>(f->ft_->height) / f->upem_, f->ascent_ + f->descent_);
    return f;
}

GlyphAtlas& FontFace::Atlas(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxGlyphPixels);
    auto it = atlases_.find(pixelSize);
    if (it != atlases_.end()) return *it->second;
    return *atlases_.emplace(pixelSize, std::make_unique<GlyphAtlas>(ft_, pixelSize)).first->second;
}

void FontFace::ApplyChanges() {
    for (auto& [size, atlas] : atlases_)
        atlas->ApplyChanges();
}

// ---- Font -------------------------------------------------------------------------------------

std::shared_ptr<Font> Font::Load(const std::filesystem::path& regular, const std::filesystem::path& bold,
                                 const std::filesystem::path& italic,
                                 const std::filesystem::path& boldItalic) {
    auto font = std::make_shared<Font>();
    font->id_ = NextFontId();
    font->name = regular.stem().string();
    const std::filesystem::path* files[4] = {&regular, &bold, &italic, &boldItalic};
    for (int i = 0; i < 4; ++i) {
        if (files[i]->empty()) continue;
        std::string err;
        // A file that fails to load leaves its place empty and is logged; the font is still
        // returned, and Face picks a substitute.
        font->faces_[static_cast<size_t>(i)] = FontFace::Load(*files[i], &err);
        if (!font->faces_[static_cast<size_t>(i)]) Log::Error("GUI font: " + err);
    }
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font = [] {
        const std::filesystem::path dir = SARNEVO_FONT_DIR;
        auto f = Load(dir / "DejaVuSans.ttf", dir / "DejaVuSans-Bold.ttf", dir / "DejaVuSans-Oblique.ttf",
                      dir / "DejaVuSans-BoldOblique.ttf");
        f->name = "DejaVu Sans";
        return f;
    }();
    return font;
}

// The style's value is the index into faces_, in the order in which Load takes its files. Bold
// italic tries bold before the regular face.
FontFace* Font::Face(FontStyle style) const {
    const auto i = static_cast<size_t>(style);
    if (faces_[i]) return faces_[i].get();
    if (style == FontStyle::BoldAndItalic && faces_[1]) return faces_[1].get();
    return faces_[0].get();
}

void Font::ApplyChanges() {
    for (auto& f : faces_)
        if (f) f->ApplyChanges();
}

} // namespace engine

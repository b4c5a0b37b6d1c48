// Text for the GUI: UTF-8 decoding, rich text markup, shaping, line breaking and the glyph quads.
//
// A TextRun is one text shaped in one font, size and style. Runs are cached (TextCache) and keep
// their last line layout and their last glyph quads, so a text that does not change costs a lookup
// per pass and allocates nothing.
//
// Rich text: <b>…</b>, <i>…</i>, <size=N>…</size>, <color=#RRGGBB>, <color=#RRGGBBAA> or a colour
// name …</color>. A tag that is not understood is shown as typed; the problem is kept in error().
// Bytes that are not UTF-8 show as U+FFFD.
#pragma once

#include "engine/core/Math.h"
#include "engine/gui/Font.h"
#include "engine/gui/GUITypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0;                        // byte offset into the visible text
    float advance = 0, xOffset = 0, yOffset = 0; // GUI units
    float size = 0;                              // font size in GUI units
    Color color;
    uint8_t face = 0; // FontStyle of the face
    bool newline = false, space = false, breakAfter = false, hasColor = false;
};

struct TextLine {
    uint32_t first = 0, last = 0; // glyph range [first, last)
    float width = 0, height = 0, ascent = 0, y = 0;
};

struct GlyphQuad {
    Rect rect; // pixels, relative to the line's origin on the left of the text block
    Rect uv;
    Color color;
    bool hasColor = false;
    uint32_t line = 0;
    GlyphAtlas* atlas = nullptr; // owned by the face, which outlives the run
    int page = 0;
};

class TextRun {
public:
    TextRun(std::string_view text, std::shared_ptr<Font> font, float size, FontStyle style, bool richText);

    const std::string& source() const { return source_; }
    const std::string& visible() const { return visible_; } // the text without markup, valid UTF-8
    const std::string& error() const { return error_; }     // empty when the text was read cleanly
    const std::vector<ShapedGlyph>& glyphs() const { return glyphs_; }
    float baseSize() const { return size_; }
    const Font* font() const { return font_.get(); }

    // Lines for a wrap width (<= 0: break only at line breaks). The last result is kept.
    const std::vector<TextLine>& Lines(float wrapWidth);
    Vector2 Size(float wrapWidth); // widest line, total height
    // Glyph quads at a pixel scale for the last Lines() call.
    const std::vector<GlyphQuad>& Quads(float wrapWidth, float pixelScale);

    // Single-line helpers for text fields: x of the caret before a byte offset, and the byte offset
    // nearest to an x (both in GUI units from the start of the text).
    float CaretX(size_t byteOffset) const;
    size_t ByteAtX(float x) const;

    uint64_t lastUsed = 0;
    bool Matches(std::string_view text, const Font* font, float size, FontStyle style, bool rich) const {
        return font == font_.get() && size == size_ && style == style_ && rich == rich_ && text == source_;
    }

private:
    void Parse();
    void Shape();

    std::string source_, visible_, error_;
    std::shared_ptr<Font> font_;
    float size_;
    FontStyle style_;
    bool rich_;
    struct Span {
        uint32_t start, end;
        FontStyle style;
        float size;
        Color color;
        bool hasColor;
    };
    std::vector<Span> spans_;
    std::vector<ShapedGlyph> glyphs_;
    float linesWidth_ = -1;
    std::vector<TextLine> lines_;
    Vector2 size2_{0, 0};
    Vector2 unwrapped_{-1, -1};
    float quadsWidth_ = -2, quadsScale_ = -1;
    std::vector<GlyphQuad> quads_;
};

namespace TextCache {
// The cached run for these settings, shaped on first use.
TextRun& Get(std::string_view text, const std::shared_ptr<Font>& font, float size, FontStyle style,
             bool richText);
// Drops runs unused for a while; called once per frame by the GUI.
void Collect(uint64_t frame);
void SetFrame(uint64_t frame);
size_t size();
void Clear();
} // namespace TextCache

namespace TextUtf8 {
// Number of code points; invalid bytes count as one each.
size_t Length(std::string_view s);
// Byte offset of code point index i (clamped to the end).
size_t ByteOffset(std::string_view s, size_t codePoint);
// Code point index at a byte offset.
size_t CodePointIndex(std::string_view s, size_t byteOffset);
// The text with invalid sequences replaced by U+FFFD.
std::string Sanitize(std::string_view s);
bool IsValid(std::string_view s);
// Decodes one code point at i and advances i; invalid input gives U+FFFD and advances one byte.
char32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, char32_t cp);
} // namespace TextUtf8

} // namespace engine

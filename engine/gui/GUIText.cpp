/*
 * Turns a string, optionally with rich text tags, into positioned glyph quads and keeps the result
 * for later passes. A TextRun is parsed into visible UTF-8 plus style spans, then shaped into one
 * flat glyph list, both in its constructor. Lines and quads are derived from that list on demand
 * and rebuilt when the wrap width or pixel scale changes. Byte offsets into the visible text tie
 * spans, glyph clusters and caret positions together. TextCache owns runs in one process-wide map
 * and stamps them with the current frame. No lock is taken, so calls must not overlap between
 * threads.
 */
#include "engine/gui/GUIText.h"

#include "engine/core/CharConv.h"
#include "engine/core/Log.h"

#include <hb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {

// ---- UTF-8 ------------------------------------------------------------------------------------

namespace TextUtf8 {
// Requires i < s.size(). The lead byte gives the number of continuation bytes, and each of those
// adds six bits: E2 82 AC starts with cp = 2, becomes 130, then 0x20AC. Every path advances i by
// at least one, which is what lets the loops below terminate on damaged input.
char32_t Next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int n = 0;
    // min is the smallest value that needs this sequence length; a result below it was encoded
    // with more bytes than necessary.
    char32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0)
        n = 1, cp = b0 & 0x1F, min = 0x80;
    else if ((b0 & 0xF0) == 0xE0)
        n = 2, cp = b0 & 0x0F, min = 0x800;
    else if ((b0 & 0xF8) == 0xF0)
        n = 3, cp = b0 & 0x07, min = 0x10000;
    else {
        // A stray continuation byte, or a lead byte of F8 and above.
        ++i;
        return 0xFFFD;
    }
    // i + n is the index of the last byte needed. With E2 82 at the end of the text, 0 + 2 >= 2
    // rejects the lead byte alone, and 82 is then rejected by the next call, so two replacement
    // characters result.
    if (i + static_cast<size_t>(n) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        // Only the lead byte is skipped, so a valid character that interrupts a broken sequence is
        // still decoded.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past the Unicode range and
    // UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<size_t>(n) + 1;
    return cp;
}

// The inverse of Next: the range of cp picks one to four bytes. Nothing is checked here, so cp has
// to be a valid code point already; values returned by Next are.
void Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

size_t Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n)
        Next(s, i);
    return n;
}

// For "aéb", index 2 gives byte 3, since é takes two bytes. Walks from the start, so the cost
// grows with the index.
size_t ByteOffset(std::string_view s, size_t codePoint) {
    size_t i = 0;
    for (size_t n = 0; n < codePoint && i < s.size(); ++n)
        Next(s, i);
    return i;
}

// An offset inside a character counts that character as passed: in "aéb", offset 2 falls within é
// and gives 2, the same as offset 3.
size_t CodePointIndex(std::string_view s, size_t byteOffset) {
    size_t i = 0, n = 0;
    while (i < s.size() && i < byteOffset) {
        Next(s, i);
        ++n;
    }
    return n;
}

bool IsValid(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t before = i;
        const char32_t cp = Next(s, i);
        // U+FFFD can also be typed in the text. It then takes three bytes, EF BF BD, while a
        // decoding error consumes one, so the length tells them apart.
        if (cp == 0xFFFD && !(i - before == 3 && s.substr(before, 3) == "\xEF\xBF\xBD")) return false;
    }
    return true;
}

std::string Sanitize(std::string_view s) {
    if (IsValid(s)) return std::string(s);
    std::string out;
    // Only a starting guess: each invalid byte grows from one byte to the three of U+FFFD.
    out.reserve(s.size() + 8);
    for (size_t i = 0; i < s.size();)
        Append(out, Next(s, i));
    return out;
}
} // namespace TextUtf8

// ---- Markup -----------------------------------------------------------------------------------

namespace {
// Limits the source, not the visible text, which can reach three times this size when every byte
// is replaced. That still fits the 32-bit offsets in spans and clusters and the int lengths passed
// to HarfBuzz.
constexpr size_t kMaxTextBytes = 256 * 1024;

// Takes RRGGBB or RRGGBBAA without the '#'; alpha stays 255 when absent. "FF8000" reads as 255,
// 128, 0, 255 and gives about (1, 0.5, 0, 1). On failure out is left untouched.
bool ParseHex(std::string_view h, Color& out) {
    if (h.size() != 6 && h.size() != 8) return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t k = 0; k < h.size() / 2; ++k) {
        auto r = std::from_chars(h.data() + 2 * k, h.data() + 2 * k + 2, v[k], 16);
        // from_chars stops at the first character that is not a digit and still reports success,
        // so "1G" is caught only by the end pointer.
        if (r.ec != std::errc{} || r.ptr != h.data() + 2 * k + 2) return false;
    }
    out = Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
    return true;
}

// Accepts a value in matching single or double quotes as well as a bare one. Names are compared
// exactly, so "Red" is not found and the tag ends up shown as text.
bool ParseColorValue(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') return ParseHex(v.substr(1), out);
    struct Named {
        const char* name;
        Color c;
    };
    static const Named names[] = {
        {"white", {1, 1, 1}},         {"black", {0, 0, 0}},         {"red", {1, 0, 0}},
        {"green", {0, 0.5f, 0}},      {"blue", {0, 0, 1}},          {"yellow", {1, 0.92f, 0.016f}},
        {"grey", {0.5f, 0.5f, 0.5f}}, {"gray", {0.5f, 0.5f, 0.5f}}, {"orange", {1, 0.65f, 0}},
        {"cyan", {0, 1, 1}},          {"magenta", {1, 0, 1}},       {"lime", {0, 1, 0}}};
    for (auto& n : names)
        if (v == n.name) {
            out = n.c;
            return true;
        }
    return false;
}
} // namespace

TextRun::TextRun(std::string_view text, std::shared_ptr<Font> font, float size, FontStyle style,
                 bool richText)
    : source_(text), font_(std::move(font)), size_(size), style_(style), rich_(richText) {
    Parse();
    Shape();
}

// Splits the source into visible_, the text without markup, and spans_, byte ranges of it that
// share one style, size and colour. Spans are contiguous and in order, which Shape relies on to
// produce glyphs in text order.
void TextRun::Parse() {
    std::string_view s = source_;
    if (s.size() > kMaxTextBytes) {
        error_ = "text of " + std::to_string(s.size()) + " bytes cut to " + std::to_string(kMaxTextBytes);
        // The cut can land inside a multi-byte character; its leftover bytes then decode as
        // U+FFFD.
        s = s.substr(0, kMaxTextBytes);
    }
    visible_.reserve(s.size());
    // Bold and italic are nesting counts, size and colour are stacks. Each kind is tracked
    // separately, so crossed tags such as <b><i></b></i> are accepted.
    int bold = 0, italic = 0;
    std::vector<float> sizes;
    std::vector<Color> colors;
    auto note = [&](std::string msg) {
        // Keeps the first problem only; a message about cut text therefore wins over later ones.
        if (error_.empty()) error_ = std::move(msg);
    };
    // The style in effect now: tags add to the base style, so <i> in a bold run gives
    // BoldAndItalic, and no tag can remove the base bold. The innermost size and colour apply.
    auto current = [&]() {
        const bool b = bold > 0 || style_ == FontStyle::Bold || style_ == FontStyle::BoldAndItalic;
        const bool it = italic > 0 || style_ == FontStyle::Italic || style_ == FontStyle::BoldAndItalic;
        Span sp{};
        sp.style = b && it ? FontStyle::BoldAndItalic
                   : b     ? FontStyle::Bold
                   : it    ? FontStyle::Italic
                           : FontStyle::Normal;
        sp.size = sizes.empty() ? size_ : sizes.back();
        sp.hasColor = !colors.empty();
        if (sp.hasColor) sp.color = colors.back();
        return sp;
    };
    auto startSpan = [&]() {
        Span sp = current();
        sp.start = sp.end = static_cast<uint32_t>(visible_.size());
        // A span that has received no text yet is overwritten, so "<b><i>x" does not leave an
        // empty span for each tag.
        if (!spans_.empty() && spans_.back().start == spans_.back().end)
            spans_.back() = sp;
        else
            spans_.push_back(sp);
    };
    // Guarantees that spans_.back() exists before the first character is added.
    startSpan();
    bool badUtf8 = false;
    for (size_t i = 0; i < s.size();) {
        if (rich_ && s[i] == '<') {
            const size_t close = s.find('>', i + 1);
            std::string_view tag =
                close != std::string_view::npos ? s.substr(i + 1, close - i - 1) : std::string_view();
            // Only something shaped like a tag counts as one: "1 < 2 > 0" is plain text.
            const bool looksLikeTag = !tag.empty() && tag.size() <= 40 &&
                                      (std::isalpha(static_cast<unsigned char>(tag[0])) || tag[0] == '/') &&
                                      tag.find_first_of(" \t\n<") == std::string_view::npos;
            if (looksLikeTag) {
                bool ok = true;
                // A closing tag counts only while one of its kind is open; the comma expressions
                // undo one level and yield true. A surplus </b> leaves ok false and is shown as
                // typed.
                if (tag == "b")
                    ++bold;
                else if (tag == "i")
                    ++italic;
                else if (tag == "/b")
                    ok = bold > 0 && (--bold, true);
                else if (tag == "/i")
                    ok = italic > 0 && (--italic, true);
                else if (tag == "/size")
                    ok = !sizes.empty() && (sizes.pop_back(), true);
                else if (tag == "/color")
                    ok = !colors.empty() && (colors.pop_back(), true);
                else if (tag.starts_with("size=")) {
                    float v = 0;
                    auto val = tag.substr(5);
                    auto r = FromChars(val.data(), val.data() + val.size(), v);
                    // The whole value must be a number, so "12px" fails. Zero, negative, infinite
                    // and NaN sizes are refused as well, because they would spoil the line
                    // metrics.
                    ok = r.ec == std::errc{} && r.ptr == val.data() + val.size() && v > 0 && std::isfinite(v);
                    if (ok) sizes.push_back(std::min(v, kMaxFontSize));
                } else if (tag.starts_with("color=")) {
                    Color c;
                    ok = ParseColorValue(tag.substr(6), c);
                    if (ok) colors.push_back(c);
                } else {
                    ok = false;
                }
                // A refused tag falls through to the plain text path, which consumes just the '<';
                // the following rounds add the rest of the tag character by character.
                if (ok) {
                    startSpan();
                    i = close + 1;
                    continue;
                }
                note("rich text: tag <" + std::string(tag) + "> not understood, shown as text");
            }
        }
        const size_t before = i;
        char32_t cp = TextUtf8::Next(s, i);
        // One consumed byte means a decoding error; a typed U+FFFD consumes three.
        if (cp == 0xFFFD && i - before == 1) badUtf8 = true;
        // Dropping the carriage return makes "\r\n" a single line break.
        if (cp == '\r') continue;
        if (cp == '\t') cp = ' ';
        // Other control characters become visible replacements without marking the text as invalid
        // UTF-8.
        if (cp < 0x20 && cp != '\n') cp = 0xFFFD;
        TextUtf8::Append(visible_, cp);
        spans_.back().end = static_cast<uint32_t>(visible_.size());
    }
    if (badUtf8) note("text is not valid UTF-8; shown with replacement characters");
    if (bold > 0 || italic > 0 || !sizes.empty() || !colors.empty()) note("rich text: a tag is not closed");
    // A closing tag at the end of the text opens a span that gets no content. At least one span is
    // kept, even for an empty text.
    if (!spans_.empty() && spans_.back().start == spans_.back().end && spans_.size() > 1) spans_.pop_back();
}

// Shapes each span in pieces between line breaks and appends the glyphs to glyphs_, with one
// marker entry per '\n'. Without a valid font the glyph list stays empty.
void TextRun::Shape() {
    if (!font_ || !font_->valid()) return;
    // One buffer serves all runs. It must be cleared before each piece, because text is appended
    // to it and guessing fills in only properties that are unset.
    static hb_buffer_t* buf = hb_buffer_create();
    const std::string_view v = visible_;
    glyphs_.reserve(v.size());
    for (const Span& sp : spans_) {
        FontFace* face = font_->Face(sp.style);
        if (!face) continue;
        // Converts font units to GUI units: at size 20 with 1000 units per em the scale is 0.02,
        // and an x_advance of 500 becomes 10.
        const float scale = sp.size / face->unitsPerEm();
        uint32_t segStart = sp.start;
        while (segStart <= sp.end) {
            uint32_t segEnd = segStart;
            while (segEnd < sp.end && v[segEnd] != '\n')
                ++segEnd;
            if (segEnd > segStart) {
                hb_buffer_clear_contents(buf);
                // The whole text is passed with an offset and length, so HarfBuzz sees the
                // neighbouring characters as context and reports clusters as offsets into visible_
                // rather than into the piece.
                hb_buffer_add_utf8(buf, v.data(), static_cast<int>(v.size()), segStart,
                                   static_cast<int>(segEnd - segStart));
                hb_buffer_guess_segment_properties(buf);
                hb_shape(face->hbFont(), buf, nullptr, 0);
                unsigned n = 0;
                hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
                hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
                for (unsigned k = 0; k < n; ++k) {
                    ShapedGlyph g;
                    g.glyph = info[k].codepoint;
                    g.cluster = info[k].cluster;
                    g.advance = static_cast<float>(pos[k].x_advance) * scale;
                    g.xOffset = static_cast<float>(pos[k].x_offset) * scale;
                    g.yOffset = static_cast<float>(pos[k].y_offset) * scale;
                    g.size = sp.size;
                    g.face = static_cast<uint8_t>(sp.style);
                    g.color = sp.color;
                    g.hasColor = sp.hasColor;
                    // A cluster can cover several characters; its first byte decides. Comparing a
                    // byte is enough, since bytes of multi-byte characters are 0x80 or higher.
                    const char c = v[g.cluster];
                    g.space = c == ' ';
                    g.breakAfter = c == ' ' || c == '-' || c == '/';
                    glyphs_.push_back(g);
                }
            }
            if (segEnd < sp.end) {
                // The marker carries size and face but no advance, so an empty line can take its
                // height from it.
                ShapedGlyph nl;
                nl.newline = true;
                nl.cluster = segEnd;
                nl.size = sp.size;
                nl.face = static_cast<uint8_t>(sp.style);
                glyphs_.push_back(nl);
            }
            if (segEnd >= sp.end) break;
            segStart = segEnd + 1;
        }
    }
}

// Greedy line breaking over the shaped glyphs. The returned reference is to the single kept
// layout, so a call with another width replaces its contents.
const std::vector<TextLine>& TextRun::Lines(float wrapWidth) {
    // All unwrapped requests share the key 0. The initial linesWidth_ of -1 matches no request, so
    // the first call does the layout.
    if (wrapWidth <= 0) wrapWidth = 0;
    if (wrapWidth == linesWidth_) return lines_;
    linesWidth_ = wrapWidth;
    lines_.clear();
    const bool wrap = wrapWidth > 0;
    const uint32_t n = static_cast<uint32_t>(glyphs_.size());
    FontFace* baseFace = font_ ? font_->Face(style_) : nullptr;
    // Measures glyphs [first, last) and appends them as a line below the previous one. The tallest
    // face and size on the line set its height and ascent.
    auto close = [&](uint32_t first, uint32_t last) {
        TextLine line;
        line.first = first;
        line.last = last;
        float w = 0, trailing = 0, height = 0, ascent = 0;
        for (uint32_t k = first; k < last; ++k) {
            const ShapedGlyph& g = glyphs_[k];
            if (g.newline) continue;
            w += g.advance;
            // Sums the run of spaces at the end and restarts at any other glyph. Those spaces stay
            // in the line's range but are left out of its width, which keeps aligned text from
            // shifting.
            trailing = g.space ? trailing + g.advance : 0;
            FontFace* f = font_->Face(static_cast<FontStyle>(g.face));
            height = std::max(height, f->lineSpacing() * g.size);
            ascent = std::max(ascent, f->ascent() * g.size);
        }
        if (height == 0) {
            // Empty line: the size in effect where it stands (or the base size).
            const float sz = last < n ? glyphs_[last].size : (first > 0 ? glyphs_[first - 1].size : size_);
            height = baseFace ? baseFace->lineSpacing() * sz : sz * 1.2f;
            ascent = baseFace ? baseFace->ascent() * sz : sz;
        }
        line.width = w - trailing;
        line.height = height;
        line.ascent = ascent;
        line.y = lines_.empty() ? 0 : lines_.back().y + lines_.back().height;
        lines_.push_back(line);
    };
    uint32_t start = 0;
    float x = 0;
    int64_t lastBreak = -1;
    for (uint32_t i = 0; i < n; ++i) {
        const ShapedGlyph& g = glyphs_[i];
        if (g.newline) {
            close(start, i);
            start = i + 1;
            x = 0;
            lastBreak = -1;
            continue;
        }
        // With advances of 10 and a width of 45, "ab cd" overflows at d (40 + 10). The last break
        // is the space at index 2, so the first line is [0, 3) with width 20, and c is carried
        // over with x = 10. Spaces may hang past the edge, the small tolerance absorbs float
        // rounding, and i > start keeps at least one glyph on a line.
        if (wrap && !g.space && i > start && x + g.advance > wrapWidth + 0.01f) {
            if (lastBreak >= static_cast<int64_t>(start)) {
                const auto b = static_cast<uint32_t>(lastBreak + 1);
                close(start, b);
                start = b;
                x = 0;
                for (uint32_t k = start; k < i; ++k)
                    x += glyphs_[k].advance;
            } else {
                // A word wider than the line has no break to go back to and is split before this
                // glyph.
                close(start, i);
                start = i;
                x = 0;
            }
            lastBreak = -1;
        }
        x += g.advance;
        if (g.breakAfter) lastBreak = i;
    }
    // Closes the last line even when there are no glyphs, so lines_ is not empty when back() is
    // used below. A text ending in '\n' gets an empty last line.
    close(start, n);
    size2_ = {0, 0};
    for (auto& l : lines_)
        size2_.x = std::max(size2_.x, l.width);
    size2_.y = lines_.back().y + lines_.back().height;
    return lines_;
}

Vector2 TextRun::Size(float wrapWidth) {
    if (wrapWidth <= 0) {
        // Asked for by every size calculation; kept apart from the wrapped lines.
        if (unwrapped_.x < 0) {
            // Lines(0) overwrites the kept layout, so a wrapped one is laid out again afterwards.
            // This happens once per run, since unwrapped_ then holds the answer.
            const float keep = linesWidth_;
            Lines(0);
            unwrapped_ = size2_;
            if (keep > 0) Lines(keep);
        }
        return unwrapped_;
    }
    Lines(wrapWidth);
    return size2_;
}

// Places a quad per drawable glyph in pixels, with y counted from the top of the text block. The
// result is kept for one width and scale pair.
const std::vector<GlyphQuad>& TextRun::Quads(float wrapWidth, float pixelScale) {
    Lines(wrapWidth);
    const float w = linesWidth_;
    if (w == quadsWidth_ && pixelScale == quadsScale_) return quads_;
    quadsWidth_ = w;
    quadsScale_ = pixelScale;
    quads_.clear();
    if (!font_ || !font_->valid()) return quads_;
    for (uint32_t li = 0; li < lines_.size(); ++li) {
        const TextLine& line = lines_[li];
        float pen = 0;
        const float baseline = line.y + line.ascent;
        for (uint32_t k = line.first; k < line.last; ++k) {
            const ShapedGlyph& g = glyphs_[k];
            if (g.newline) continue;
            FontFace* face = font_->Face(static_cast<FontStyle>(g.face));
            // The atlas is chosen by whole pixel size: 14 units at a scale of 1.5 use the 21 pixel
            // atlas.
            const int px = std::clamp(static_cast<int>(std::lround(g.size * pixelScale)), 1, kMaxGlyphPixels);
            GlyphAtlas& atlas = face->Atlas(px);
            const GlyphSlot& slot = atlas.Get(g.glyph);
            // A glyph without a page gets no quad, but the pen still moves on below.
            if (slot.page >= 0) {
                GlyphQuad q;
                // The pen is rounded to whole pixels before the bitmap offset is added, while pen
                // itself stays unrounded, so rounding errors do not add up along the line.
                const float gx = std::round((pen + g.xOffset) * pixelScale) + slot.left;
                const float gy = std::round((baseline - g.yOffset) * pixelScale) - slot.top;
                q.rect = Rect(gx, gy, slot.width, slot.height);
                q.uv = slot.uv;
                q.color = g.color;
                q.hasColor = g.hasColor;
                q.line = li;
                q.atlas = &atlas;
                q.page = slot.page;
                quads_.push_back(q);
            }
            pen += g.advance;
        }
    }
    return quads_;
}

// Adds up the advances of glyphs whose cluster starts before the offset. This ignores wrapping and
// expects clusters in ascending order.
float TextRun::CaretX(size_t byteOffset) const {
    float x = 0;
    for (const ShapedGlyph& g : glyphs_) {
        if (g.cluster >= byteOffset) break;
        x += g.advance;
    }
    return x;
}

size_t TextRun::ByteAtX(float x) const {
    float pen = 0;
    for (const ShapedGlyph& g : glyphs_) {
        if (g.newline) continue;
        // The middle of a glyph is the dividing point: with an advance of 10, x = 4 gives the
        // offset before it and x = 6 the one after. Past the last glyph the end of the text is
        // returned.
        if (x < pen + g.advance * 0.5f) return g.cluster;
        pen += g.advance;
    }
    return visible_.size();
}

// ---- Cache ------------------------------------------------------------------------------------

namespace TextCache {
namespace {
// Runs are keyed by hash alone, so a hit has to be confirmed with Matches. last points into runs
// without owning anything and must be reset before entries are erased.
struct Cache {
    std::unordered_map<uint64_t, std::unique_ptr<TextRun>> runs;
    TextRun* last = nullptr;
    uint64_t frame = 0;
};
Cache& cache() {
    static Cache c;
    return c;
}
uint64_t Hash(std::string_view text, const Font* font, float size, FontStyle style, bool rich) {
    // Eight bytes at a time: texts are hashed several times per pass.
    uint64_t h = 1469598103934665603ull ^ (text.size() * 0x9E3779B97F4A7C15ull);
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    for (; i < text.size(); ++i)
        h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
    auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    // Hashing the address works because a cached run shares ownership of its font, so that address
    // cannot pass to another font while the run exists.
    mix(reinterpret_cast<uintptr_t>(font));
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(size));
    std::memcpy(&bits, &size, sizeof bits);
    mix(bits);
    mix(static_cast<uint64_t>(style) * 2 + (rich ? 1 : 0));
    return h;
}
} // namespace

// The returned reference stays valid until the run is collected, cleared or replaced by a text
// with the same hash; fetch it again each pass instead of storing it.
TextRun& Get(std::string_view text, const std::shared_ptr<Font>& font, float size, FontStyle style,
             bool richText) {
    Cache& c = cache();
    // A control asks for its text several times in a row (size, then height, then drawing): the
    // last run answers without hashing.
    if (c.last && c.last->Matches(text, font.get(), size, style, richText)) {
        c.last->lastUsed = c.frame;
        return *c.last;
    }
    const uint64_t h = Hash(text, font.get(), size, style, richText);
    auto it = c.runs.find(h);
    if (it == c.runs.end() || !it->second->Matches(text, font.get(), size, style, richText)) {
        auto run = std::make_unique<TextRun>(text, font, size, style, richText);
        // Logged when the run is built, so a faulty text does not repeat its warning on each
        // cached pass.
        if (!run->error().empty()) Log::Warning("GUI text: " + run->error());
        if (it == c.runs.end())
            it = c.runs.emplace(h, std::move(run)).first;
        else
            it->second = std::move(run);
    }
    it->second->lastUsed = c.frame;
    c.last = it->second.get();
    return *it->second;
}

// Sets the stamp that Get writes into lastUsed. It has to advance along with the frame given to
// Collect, or runs in use would look old.
void SetFrame(uint64_t frame) {
    cache().frame = frame;
}

void Collect(uint64_t frame) {
    Cache& c = cache();
    // Texts not drawn for a few seconds go; pages that rebuild their texts keep theirs.
    if (c.runs.size() < 256) return;
    // Reset first, since the run it points to may be among those erased.
    c.last = nullptr;
    // A run last used in frame 1000 goes from frame 1301 on. Adding to lastUsed avoids the
    // unsigned wrap that frame - 300 would give in the first frames.
    std::erase_if(c.runs, [&](auto& kv) { return kv.second->lastUsed + 300 < frame; });
}

size_t size() {
    return cache().runs.size();
}
void Clear() {
    cache().last = nullptr;
    cache().runs.clear();
}
} // namespace TextCache

} // namespace engine

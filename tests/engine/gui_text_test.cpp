// Text: rich text markup, UTF-8, glyph coverage of the texts the screens show, line breaking, the
// run cache and crisp glyphs at the GUI transform's scale.
#include "engine/gui/Font.h"
#include "engine/gui/GUI.h"
#include "engine/gui/GUIText.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace engine;

namespace {

// Builds text runs from short strings and checks what they show, how they report bad input, how
// large they are and where their lines break. A TextRun takes the string, font, size, style and a
// rich text flag, and answers layout questions for a wrap width, where 0 means no wrapping. The
// tests share one default font, loaded on first use and kept until the process ends. The last test
// goes through GUI::Label instead and reads the finished draw commands.
const std::shared_ptr<Font>& Dejavu() {
    static std::shared_ptr<Font> f = Font::Default();
    return f;
}

TEST(GuiFont, DefaultFontHasRegularBoldAndItalicFaces) {
    ASSERT_TRUE(Dejavu()->valid()) << "DejaVu Sans must be installed (fonts-dejavu-core)";
    // A font that fell back to its regular face would still draw text, so bold and italic are
    // compared with it directly.
    EXPECT_NE(Dejavu()->Face(FontStyle::Bold), Dejavu()->Face(FontStyle::Normal));
    EXPECT_NE(Dejavu()->Face(FontStyle::Italic), Dejavu()->Face(FontStyle::Normal));
    std::string err;
    // A failed load returns null and puts the path into the message.
    EXPECT_EQ(FontFace::Load("/nonexistent/font.ttf", &err), nullptr);
    EXPECT_NE(err.find("/nonexistent/font.ttf"), std::string::npos);
}

TEST(GuiText, EveryCharacterOfTheScreensHasAGlyphInRegularAndBold) {
    const std::string text = "äöüÄÖÜß■□–·→«»€";
    for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
        TextRun run(text, Dejavu(), 16, style, false);
        // Each code point must give one glyph, 15 here. A dropped or merged character would
        // otherwise escape the loop below, which looks only for glyph 0, the font's missing glyph.
        ASSERT_EQ(run.glyphs().size(), TextUtf8::Length(text));
        for (const ShapedGlyph& g : run.glyphs())
            EXPECT_NE(g.glyph, 0u) << "missing glyph at byte " << g.cluster;
    }
}

struct MarkupCase {
    const char* source;
    const char* visible;
    // True when the run reports no error. It does not say whether tags were removed: an unclosed
    // <b> is taken out of the visible text and still reported.
    bool clean;
};

// A tag that cannot be read stays in the text as typed and sets the error, so "<size=0>x</size>"
// is shown in full. A lone "<" followed by a space, as in "1 < 2", is ordinary text and no error.
TEST(GuiText, RichTextMarkupIsReadOrShownAsTyped) {
    const MarkupCase cases[] = {
        {"<b>fett</b> und <i>kursiv</i>", "fett und kursiv", true},
        {"a<size=24>groß</size>b", "agroßb", true},
        {"<color=#FF8800>orange</color>", "orange", true},
        {"<color=#FF880080>halb</color>", "halb", true},
        {"<color=white>weiß</color>", "weiß", true},
        {"1 < 2 und 3 > 2", "1 < 2 und 3 > 2", true},
        {"<b>nicht geschlossen", "nicht geschlossen", false},
        {"</b>zu früh", "</b>zu früh", false},
        {"<blink>x</blink>", "<blink>x</blink>", false},
        {"<size=0>x</size>", "<size=0>x</size>", false},
        {"<size=abc>x", "<size=abc>x", false},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", false},
        {"<b><i>beides</i></b>", "beides", true},
    };
    for (const MarkupCase& c : cases) {
        TextRun run(c.source, Dejavu(), 16, FontStyle::Normal, true);
        EXPECT_EQ(run.visible(), c.visible) << c.source;
        EXPECT_EQ(run.error().empty(), c.clean) << c.source << ": " << run.error();
    }
    TextRun plain("<b>x</b>", Dejavu(), 16, FontStyle::Normal, false);
    EXPECT_EQ(plain.visible(), "<b>x</b>") << "without rich text tags are text";
}

TEST(GuiText, MarkupSetsFaceSizeAndColourOfItsGlyphs) {
    TextRun run("a<b>b</b><size=32>c</size><color=#00FF00>d</color>", Dejavu(), 16, FontStyle::Normal, true);
    // Tags give no glyphs of their own, so indexes 0 to 3 are a, b, c and d.
    ASSERT_EQ(run.glyphs().size(), 4u);
    EXPECT_EQ(run.glyphs()[0].face, static_cast<uint8_t>(FontStyle::Normal));
    EXPECT_EQ(run.glyphs()[1].face, static_cast<uint8_t>(FontStyle::Bold));
    // The size in a tag is absolute: 32 replaces the run's 16 and is not added to it.
    EXPECT_FLOAT_EQ(run.glyphs()[2].size, 32);
    EXPECT_TRUE(run.glyphs()[3].hasColor);
    EXPECT_FLOAT_EQ(run.glyphs()[3].color.g, 1);
    // The colour belongs to the tagged glyph alone; the a before it carries none.
    EXPECT_FALSE(run.glyphs()[0].hasColor);
    // The larger size makes its line taller.
    TextRun small("abc", Dejavu(), 16, FontStyle::Normal, true);
    // 32 against 16 should double the height; 1.8 leaves room for rounding in the line metrics.
    EXPECT_GT(run.Size(0).y, small.Size(0).y * 1.8f);
}

// The limit holds on both ways a size comes in, the markup tag and the style, and again for the
// bitmap once the GUI scale multiplies the size.
TEST(GuiText, HugeSizesAreClamped) {
    TextRun run("<size=100000>x</size>", Dejavu(), 16, FontStyle::Normal, true);
    ASSERT_EQ(run.glyphs().size(), 1u);
    EXPECT_LE(run.glyphs()[0].size, kMaxFontSize);
    GUIStyle s;
    s.fontSize = 1000000;
    EXPECT_LE(s.ResolvedFontSize(), kMaxFontSize);
    const auto& quads = run.Quads(0, 8.0f); // would be 3200 px: rasterised at the largest allowed size
    // The factor 1.5 allows for a glyph bitmap taller than the nominal pixel size.
    for (const GlyphQuad& q : quads)
        EXPECT_LE(q.rect.height, static_cast<float>(kMaxGlyphPixels) * 1.5f);
}

// The samples hold sequences cut off at the end, a lead byte followed by plain ASCII, an encoded
// surrogate, an overlong form and bytes that UTF-8 never uses. Each must be repaired for display
// and still be reported.
TEST(GuiText, InvalidUtf8ShowsReplacementCharactersAndSaysSo) {
    const std::string bad[] = {"ab\xC3",       "\xC3(x",   "\xE2\x82", "\xF0\x9F\x98",
                               "\xED\xA0\x80", "\xC0\xAF", "\xFF\xFE"};
    for (const std::string& s : bad) {
        TextRun run(s, Dejavu(), 16, FontStyle::Normal, false);
        EXPECT_TRUE(TextUtf8::IsValid(run.visible())) << "visible text is valid UTF-8";
        // These three bytes encode U+FFFD, the replacement character.
        EXPECT_NE(run.visible().find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_NE(run.error().find("UTF-8"), std::string::npos);
        EXPECT_FALSE(TextUtf8::IsValid(s));
        EXPECT_TRUE(TextUtf8::IsValid(TextUtf8::Sanitize(s)));
    }
    // A replacement character that is already in the text is valid, so finding one does not prove
    // that the input was broken.
    EXPECT_TRUE(TextUtf8::IsValid("Grüße \xEF\xBF\xBD ■"));
    // Length counts code points: "Grüße" has 5, in 7 bytes.
    EXPECT_EQ(TextUtf8::Length("Grüße"), 5u);
    // G and r take one byte each and ü takes two, so the character at index 3 starts at byte 4.
    EXPECT_EQ(TextUtf8::ByteOffset("Grüße", 3), 4u);
}

TEST(GuiText, BreaksLinesAtLineBreaksAndWrapsAtSpaces) {
    TextRun two("eins\nzwei", Dejavu(), 16, FontStyle::Normal, false);
    EXPECT_EQ(two.Lines(0).size(), 2u);
    TextRun blank("a\n\nb", Dejavu(), 16, FontStyle::Normal, false);
    ASSERT_EQ(blank.Lines(0).size(), 3u);
    EXPECT_GT(blank.Lines(0)[1].height, 0) << "an empty line still has a height";
    TextRun empty("", Dejavu(), 16, FontStyle::Normal, false);
    EXPECT_GT(empty.Size(0).y, 0) << "an empty label is one line high";

    TextRun words("Zahn Krone Brücke Implantat", Dejavu(), 16, FontStyle::Normal, false);
    // The unwrapped width is where the narrowing starts, so the first pass still fits on one line.
    const float full = words.Size(0).x;
    size_t prevLines = 1;
    for (float w = full; w > 20; w -= 15) {
        const auto& lines = words.Lines(w);
        EXPECT_GE(lines.size(), prevLines) << "narrower never gives fewer lines";
        prevLines = lines.size();
        for (const TextLine& l : lines) {
            // "Implantat" has 9 letters, and the shortest pair of neighbours, "Zahn Krone", has
            // 10. A range of 9 or less is therefore one word or a part of one, which may be wider
            // than the line.
            const bool oneWord = l.last - l.first <= 9;
            if (!oneWord) {
                EXPECT_LE(l.width, w + 0.01f) << "lines fit unless a single word is wider";
            }
        }
    }
    const auto& two2 = words.Lines(words.CaretX(11) + 1); // room for "Zahn Krone "
    ASSERT_GE(two2.size(), 2u);
    // "Zahn Krone " is 4 + 1 + 5 + 1 = 11 characters. The space stays on the first line and last
    // is exclusive, so the next line starts at B.
    EXPECT_EQ(two2[0].last, 11u) << "the break follows the space after Krone";
    TextRun longWord(std::string(60, 'm'), Dejavu(), 16, FontStyle::Normal, false);
    EXPECT_GT(longWord.Lines(100).size(), 3u) << "a word wider than the line is cut";
}

TEST(GuiText, CachedRunsAreReusedAndKeyedBySettings) {
    TextRun& a = TextCache::Get("Befund anzeigen", Dejavu(), 13, FontStyle::Normal, true);
    TextRun& b = TextCache::Get("Befund anzeigen", Dejavu(), 13, FontStyle::Normal, true);
    TextRun& c = TextCache::Get("Befund anzeigen", Dejavu(), 14, FontStyle::Normal, true);
    TextRun& d = TextCache::Get("Befund anzeigen", Dejavu(), 13, FontStyle::Bold, true);
    // Addresses are compared because equal contents would not prove reuse. The other two requests
    // differ from the first in one setting each, size or style.
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_NE(&a, &d);
}

TEST(GuiText, GlyphsAreRasterisedAtTheFinalPixelSizeOnWholePixels) {
    // The same label at scale 1 and 2: glyph bitmaps twice as large, every quad on whole pixels.
    float scale = 1;
    sarnevo::test::GuiDriver gui([&] {
        GUI::matrix = glm::scale(Matrix4x4(1.0f), Vector3(scale, scale, 1));
        // The fractional position makes the whole-pixel checks meaningful: 10.3 and 10.6 become
        // 20.6 and 21.2 at scale 2, so the quads have to be snapped in both cases.
        GUI::Label(Rect(10.3f, 10.6f, 300, 40), "Hallo");
    });
    auto glyphHeights = [&] {
        float maxH = 0;
        for (const DrawCommand& c : gui.Drawn().commands) {
            EXPECT_TRUE(c.alphaOnlyTexture);
            EXPECT_FLOAT_EQ(c.rect.x, std::round(c.rect.x));
            EXPECT_FLOAT_EQ(c.rect.y, std::round(c.rect.y));
            maxH = std::max(maxH, c.rect.height);
        }
        return maxH;
    };
    const float h1 = glyphHeights();
    scale = 2;
    // The drawing lambda holds scale by reference, so the new value shows only after another frame
    // is drawn.
    gui.Frame();
    const float h2 = glyphHeights();
    // Bitmap heights are whole pixels, so doubling may be off by a pixel or two.
    EXPECT_NEAR(h2, 2 * h1, 2.0f);
    // Without this an empty draw list would pass, since both heights would be 0.
    EXPECT_GT(h1, 8);
}

} // namespace

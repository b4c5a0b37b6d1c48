// Styles and skins: copies are independent, sizes follow content and padding, the nine anchors
// place text, the default skin offers its named styles, and drawing produces the expected pixels.
#include "engine/gui/GUILayout.h"
#include "engine/gui/GUIText.h"
#include "tests/support/GuiDriver.h"

#include <gtest/gtest.h>

using namespace engine;
using sarnevo::test::GuiDriver;

namespace {

TEST(GuiSkin, DefaultSkinHasEveryNamedStyle) {
    auto skin = GUISkin::CreateDefault();
    for (const char* name : {"box", "button", "label", "textField", "toggle", "window", "horizontalSlider",
                             "horizontalSliderThumb", "verticalScrollbar", "verticalScrollbarThumb",
                             "horizontalScrollbar", "horizontalScrollbarThumb"})
        EXPECT_NE(skin->FindStyle(name), nullptr) << name;
    // The addresses are compared: an unknown name yields the shared empty style itself, not a copy
    // and not a null reference.
    EXPECT_EQ(&skin->GetStyle("keinStil"), &GUIStyle::none());
    for (const GUIStyleState* s :
         {&skin->button.normal, &skin->button.hover, &skin->button.active, &skin->button.onNormal,
          &skin->box.normal, &skin->textField.normal, &skin->textField.focused, &skin->window.normal})
        EXPECT_NE(s->background, nullptr);
}

TEST(GuiSkin, ChangingACopiedStyleNeverChangesTheSkin) {
    auto skin = GUISkin::CreateDefault();
    // A snapshot to compare with, so the test does not depend on the default skin's actual values.
    const GUIStyle before = skin->button;
    GUIStyle copy = skin->button;
    // The changes cover plain values, the nested state with its shared texture, and padding and
    // margin, since each of these could be shared by a copy in its own way.
    copy.fontSize = 40;
    copy.normal.textColor = Color::red();
    copy.normal.background = nullptr;
    copy.padding.left = 99;
    copy.margin.top = 20;
    copy.stretchWidth = false;
    copy.imagePosition = ImagePosition::ImageAbove;
    copy.fixedWidth = 123;
    EXPECT_EQ(skin->button.fontSize, before.fontSize);
    EXPECT_EQ(skin->button.normal.textColor, before.normal.textColor);
    EXPECT_EQ(skin->button.normal.background, before.normal.background);
    EXPECT_EQ(skin->button.padding, before.padding);
    EXPECT_EQ(skin->button.margin, before.margin);
    EXPECT_EQ(skin->button.stretchWidth, before.stretchWidth);
    EXPECT_EQ(skin->button.fixedWidth, before.fixedWidth);
    EXPECT_EQ(skin->button.imagePosition, before.imagePosition);
}

TEST(GuiStyle, SizesFollowContentPaddingAndFixedSizes) {
    GUIStyle s;
    // The order is left, right, top, bottom. The padding therefore adds 10 + 20 = 30 to the width
    // and 5 + 7 = 12 to the height in the checks below.
    s.padding = {10, 20, 5, 7};
    const Vector2 text = s.Run("Zurück").Size(0);
    EXPECT_NEAR(s.CalcSize("Zurück").x, text.x + 30, 0.01f);
    EXPECT_NEAR(s.CalcSize("Zurück").y, text.y + 12, 0.01f);
    // Only the texture's size of 24 x 40 matters for measuring, so no pixels are set.
    auto icon = std::make_shared<Texture2D>(24, 40, false);
    s.imagePosition = ImagePosition::ImageLeft;
    // Side by side the widths add up with a gap of 4 between icon and text, while the height is
    // that of the taller part, here the icon's 40.
    EXPECT_NEAR(s.CalcSize(GUIContentRef("Zurück", icon)).x, 24 + 4 + text.x + 30, 0.01f);
    EXPECT_NEAR(s.CalcSize(GUIContentRef("Zurück", icon)).y, 40 + 12, 0.01f);
    s.imagePosition = ImagePosition::ImageAbove;
    // Stacked, the heights add up with the same gap of 4.
    EXPECT_NEAR(s.CalcSize(GUIContentRef("Zurück", icon)).y, 40 + 4 + text.y + 12, 0.01f);
    s.imagePosition = ImagePosition::ImageOnly;
    // The text no longer counts, which leaves 24 + 30 = 54.
    EXPECT_NEAR(s.CalcSize(GUIContentRef("Zurück", icon)).x, 24 + 30, 0.01f);
    // Fixed sizes replace the computed ones completely, padding included. CalcHeight returns 33
    // even for a width of 10.
    s.fixedWidth = 200;
    s.fixedHeight = 33;
    EXPECT_EQ(s.CalcSize("Zurück"), Vector2(200, 33));
    EXPECT_EQ(s.CalcHeight("Zurück", 10), 33);
    GUIStyle wrap;
    wrap.wordWrap = true;
    // Asks for more than 2.5 lines, which means at least three, without tying the test to the
    // exact break positions.
    EXPECT_GT(wrap.CalcHeight("ein Text mit mehreren Wörtern", 60), 2.5f * wrap.lineHeight());
    wrap.wordWrap = false;
    EXPECT_NEAR(wrap.CalcHeight("ein Text mit mehreren Wörtern", 60), wrap.lineHeight(), 0.01f);
}

// Bounding box of all glyph quads in the draw list, in pixels.
Rect InkBounds(const DrawList& dl) {
    // The bounds start inside out, so the first glyph replaces all four. If the list holds no
    // glyphs, the result has a negative width and height.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const DrawCommand& c : dl.commands) {
        // Glyph quads are recognised by their alpha-only texture; backgrounds and images are
        // passed over.
        if (!c.alphaOnlyTexture) continue;
        x0 = std::min(x0, c.rect.x);
        y0 = std::min(y0, c.rect.y);
        x1 = std::max(x1, c.rect.xMax());
        y1 = std::max(y1, c.rect.yMax());
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

TEST(GuiStyle, NineAnchorsPlaceTheTextInsideThePadding) {
    const Rect box(100, 100, 400, 200);
    GUIStyle s;
    s.padding = {10, 10, 10, 10};
    // The loop relies on the nine anchors having the consecutive values 0 to 8.
    for (int a = 0; a < 9; ++a) {
        s.alignment = static_cast<TextAnchor>(a);
        GuiDriver gui([&] { GUI::Label(box, "Mitte", s); });
        const Rect ink = InkBounds(gui.Drawn());
        const float inkCx = ink.center().x, inkCy = ink.center().y;
        // The anchor point inside the padding, which spans 110 to 490 and 110 to 290. With a
        // factor of 0 the ink's centre is expected half its width right of 110, with 0.5 at 300,
        // and with 1 half its width left of 490.
        const float wantX = 110 + 380 * AnchorX(s.alignment), wantY = 110 + 180 * AnchorY(s.alignment);
        // The ink sits at the anchor within a text's width or height of it.
        EXPECT_NEAR(inkCx, wantX + (0.5f - AnchorX(s.alignment)) * ink.width, 3.0f) << "anchor " << a;
        // Vertically the line is placed, not the ink, and the letters fill only part of the line.
        // That is why the line height is used here and the tolerance is wider than for x.
        EXPECT_NEAR(inkCy, wantY + (0.5f - AnchorY(s.alignment)) * s.lineHeight(), 5.0f) << "anchor " << a;
        EXPECT_GE(ink.x, 110 - 1);
        EXPECT_LE(ink.xMax(), 490 + 1);
    }
}

TEST(GuiStyle, ClippingKeepsTextInsideThePaddedRectangle) {
    GUIStyle s;
    s.padding = {5, 5, 5, 5};
    s.clipping = TextClipping::Clip;
    GuiDriver gui([&] { GUI::Label(Rect(0, 0, 60, 30), "ein viel zu langer Text für das Feld", s); });
    for (const DrawCommand& c : gui.Drawn().commands) {
        // What shows is the quad cut by its clip, so the smaller right edge counts; without a clip
        // it is the quad's own. The limit is 60 - 5 = 55.
        const float right = c.clip.width > 0 ? std::min(c.rect.xMax(), c.clip.xMax()) : c.rect.xMax();
        EXPECT_LE(right, 55.01f);
    }
}

TEST(GuiDrawing, BackgroundsTextAndGroupsShowInThePixels) {
    GUIStyle flat;
    // A single blue pixel, stretched over whatever rectangle is drawn, so a filled area can be
    // checked at any point inside it.
    flat.normal.background = std::make_shared<Texture2D>(1, 1, false);
    flat.normal.background->SetPixel(0, 0, Color(0, 0, 1, 1));
    flat.normal.textColor = Color::white();
    flat.alignment = TextAnchor::MiddleCenter;
    GuiDriver gui(
        [&] {
            GUI::Box(Rect(10, 10, 100, 50), "", flat);
            GUI::BeginGroup(Rect(200, 10, 50, 50));
            GUI::Box(Rect(0, 0, 300, 300), "", flat); // larger than its group: clipped to it
            GUI::EndGroup();
            GUI::Label(Rect(300, 10, 200, 40), "Text", GUI::CurrentSkin().label);
        },
        640, 200);
    const auto px = gui.Pixels(Color::black());
    EXPECT_EQ(gui.PixelAt(px, {60, 35}), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(gui.PixelAt(px, {5, 5}), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(gui.PixelAt(px, {225, 35}), (Color32{0, 0, 255, 255}));
    // The box alone would reach from 200 to 500 and cover this point; only the group's right edge
    // at 250 keeps it black.
    EXPECT_EQ(gui.PixelAt(px, {260, 35}), (Color32{0, 0, 0, 255})) << "clipped at the group's edge";
    // Counts bright pixels in the label's rectangle instead of comparing exact ones, because the
    // shape of the letters depends on the font.
    int lit = 0;
    for (int y = 10; y < 50; ++y)
        for (int x = 300; x < 500; ++x)
            lit += gui.PixelAt(px, {static_cast<float>(x), static_cast<float>(y)}).r > 128;
    EXPECT_GT(lit, 40) << "the label's text is drawn";
}

} // namespace

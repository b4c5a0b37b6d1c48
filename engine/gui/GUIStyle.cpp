/*
 * Measures and paints a control's content according to a style's font, padding, alignment and
 * state. Sizing and drawing both fetch text through Run, which resolves font and size and asks
 * TextCache for a shaped run, so measured and painted text share the same glyphs. Drawing picks a
 * state, paints its background, then has LayoutContent split the padded rectangle into image and
 * text areas. The hasImg and hasText tests repeated in the sizing and layout methods must stay
 * alike, or reserved space and painted content drift apart.
 */
#include "engine/gui/GUIStyle.h"

#include "engine/gui/GUI.h"
#include "engine/gui/GUIState.h"
#include "engine/gui/GUIText.h"

#include <algorithm>

namespace engine {

using namespace gui_detail;

// Built once, on the first call. isNone() recognises it by its name together with the missing
// normal background, so both have to stay as they are.
const GUIStyle& GUIStyle::none() {
    static const GUIStyle s = [] {
        GUIStyle n("none");
        n.stretchWidth = true;
        return n;
    }();
    return s;
}

// Falls back from the style to the skin current at the time of the call, then to one default font
// fetched on first need. The reference points into whichever of them supplied it and must not
// outlive that owner.
const std::shared_ptr<Font>& GUIStyle::ResolvedFont() const {
    if (font) return font;
    const GUISkin& skin = GUI::CurrentSkin();
    if (skin.font) return skin.font;
    static const std::shared_ptr<Font> def = Font::Default();
    return def;
}

// Negative sizes take the default just as 0 does, and kMaxFontSize caps either result.
float GUIStyle::ResolvedFontSize() const {
    const float s = fontSize > 0 ? static_cast<float>(fontSize) : static_cast<float>(kDefaultFontSize);
    return std::min(s, kMaxFontSize);
}

// The run belongs to TextCache, and a later Get, Collect or Clear can destroy it, so use the
// reference at once and don't store it.
TextRun& GUIStyle::Run(std::string_view text) const {
    return TextCache::Get(text, ResolvedFont(), ResolvedFontSize(), fontStyle, richText);
}

float GUIStyle::lineHeight() const {
    const auto& f = ResolvedFont();
    FontFace* face = f ? f->Face(fontStyle) : nullptr;
    return face ? face->lineSpacing() * ResolvedFontSize() : ResolvedFontSize() * 1.2f;
}

// Pressed wins without a look at its background, but only while the pointer is over the control.
// Hover and focus count only if they have a background; a hover state with just a text colour
// falls through to focus or normal.
const GUIStyleState& GUIStyle::StateFor(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const {
    if (on) {
        if (isActive && isHover) return onActive;
        if (isHover && onHover.background) return onHover;
        if (hasKeyboardFocus && onFocused.background) return onFocused;
        return onNormal;
    }
    if (isActive && isHover) return active;
    if (isHover && hover.background) return hover;
    if (hasKeyboardFocus && focused.background) return focused;
    return normal;
}

namespace {
Vector2 ImageSize(GUIContentRef c) {
    Texture2D* t = c.imagePtr();
    return t ? t->pointSize() : Vector2(0, 0);
}
// One factor scales both sides, so proportions hold, and it starts at 1, so images never grow. A
// 200x100 image in 100x80 gets min(0.5, 0.8) and becomes 100x50.
Vector2 FitDown(Vector2 img, float maxW, float maxH) {
    float s = 1;
    if (img.x > maxW && img.x > 0) s = std::min(s, std::max(maxW, 0.0f) / img.x);
    if (img.y > maxH && img.y > 0) s = std::min(s, std::max(maxH, 0.0f) / img.y);
    return img * s;
}
} // namespace

float gui_detail::WrappedHeight(const WrapInfo& w, float width) {
    const float cw = width - static_cast<float>(w.padding.horizontal());
    float h = 0;
    const bool hasImg = w.imageW > 0 && w.imagePosition != ImagePosition::TextOnly;
    if (w.imagePosition == ImagePosition::ImageAbove && hasImg) {
        Vector2 img = FitDown({w.imageW, w.imageH}, cw, kInf);
        h = img.y + (w.run ? kImageTextGap + w.run->Size(cw).y : 0);
    } else if (hasImg) {
        const float tw = cw - w.imageW - kImageTextGap;
        // TextRun::Size takes a width of 0 or less to mean no wrapping, so the room beside a wide
        // image is held at 1 or more.
        h = std::max(w.imageH, w.run ? w.run->Size(std::max(tw, 1.0f)).y : 0);
    } else {
        h = w.run ? w.run->Size(std::max(cw, 1.0f)).y : 0;
    }
    return h + static_cast<float>(w.padding.vertical());
}

void GUIStyle::LayoutContent(const Rect& position, GUIContentRef content, Rect& imageRect, Rect& textRect,
                             float& textWrapWidth) const {
    Rect c = padding.Remove(position);
    c.x += contentOffset.x;
    c.y += contentOffset.y;
    const bool hasImg = content.hasImage() && imagePosition != ImagePosition::TextOnly;
    const bool hasText = imagePosition != ImagePosition::ImageOnly && (!content.text.empty() || !hasImg);
    const float ax = AnchorX(alignment), ay = AnchorY(alignment);
    imageRect = Rect();
    textRect = Rect();
    textWrapWidth = 0;
    if (!hasImg) {
        textRect = c;
        textWrapWidth = wordWrap ? std::max(c.width, 1.0f) : 0;
        return;
    }
    Vector2 img = ImageSize(content);
    if (!hasText) {
        img = FitDown(img, c.width, c.height);
        imageRect = Rect(c.x + (c.width - img.x) * ax, c.y + (c.height - img.y) * ay, img.x, img.y);
        return;
    }
    if (imagePosition == ImagePosition::ImageAbove) {
        TextRun& run = Run(content.text);
        const float wrap = wordWrap ? std::max(c.width, 1.0f) : 0;
        const Vector2 t = run.Size(wrap);
        // Text is measured first and the image shrinks into the height left over, so a short
        // rectangle costs the image its size, not the text.
        img = FitDown(img, c.width, std::max(c.height - t.y - kImageTextGap, 0.0f));
        const float blockH = img.y + kImageTextGap + t.y;
        const float by = c.y + (c.height - blockH) * ay;
        imageRect = Rect(c.x + (c.width - img.x) * ax, by, img.x, img.y);
        textRect = Rect(c.x, by + img.y + kImageTextGap, c.width, t.y);
        textWrapWidth = wrap;
        return;
    }
    // Image left of the text: image and text form one block placed by the alignment.
    img = FitDown(img, c.width, c.height);
    TextRun& run = Run(content.text);
    const float room = std::max(c.width - img.x - kImageTextGap, 1.0f);
    const float wrap = wordWrap ? room : 0;
    const Vector2 t = run.Size(wrap);
    const float textW = std::min(t.x, room);
    const float blockW = img.x + kImageTextGap + textW;
    // The clamp keeps a block wider than the content area from starting left of it. With room to
    // spare, a block 120 wide in 200 at ax 0.5 starts 40 in.
    const float bx = c.x + std::max(0.0f, (c.width - blockW) * ax);
    imageRect = Rect(bx, c.y + (c.height - img.y) * ay, img.x, img.y);
    textRect = Rect(bx + img.x + kImageTextGap, c.y, std::max(textW, c.xMax() - (bx + img.x + kImageTextGap)),
                    c.height);
    if (ax > 0) textRect.width = textW; // centred or right: the block already sits where the text goes
    textWrapWidth = wrap;
}

Vector2 GUIStyle::CalcSize(GUIContentRef content) const {
    const bool hasImg = content.hasImage() && imagePosition != ImagePosition::TextOnly;
    // Unless the style is ImageOnly, content with neither image nor text still counts as text, so
    // an empty label keeps the height of one line.
    const bool hasText = imagePosition != ImagePosition::ImageOnly && (!content.text.empty() || !hasImg);
    Vector2 t{0, 0}, img = hasImg ? ImageSize(content) : Vector2(0, 0);
    if (hasText) t = Run(content.text).Size(0);
    Vector2 size;
    if (!hasImg)
        size = t;
    else if (!hasText)
        size = img;
    else if (imagePosition == ImagePosition::ImageAbove)
        size = {std::max(img.x, t.x), img.y + kImageTextGap + t.y};
    else
        size = {img.x + kImageTextGap + t.x, std::max(img.y, t.y)};
    size.x += static_cast<float>(padding.horizontal());
    size.y += static_cast<float>(padding.vertical());
    // Fixed sizes replace the total after padding was added, so they include it.
    if (fixedWidth > 0) size.x = fixedWidth;
    if (fixedHeight > 0) size.y = fixedHeight;
    return size;
}

float GUIStyle::CalcHeight(GUIContentRef content, float width) const {
    if (fixedHeight > 0) return fixedHeight;
    if (!wordWrap) return CalcSize(content).y;
    WrapInfo w;
    const bool hasImg = content.hasImage() && imagePosition != ImagePosition::TextOnly;
    const bool hasText = imagePosition != ImagePosition::ImageOnly && (!content.text.empty() || !hasImg);
    w.run = hasText ? &Run(content.text) : nullptr;
    w.padding = padding;
    if (hasImg) {
        const Vector2 img = ImageSize(content);
        w.imageW = img.x;
        w.imageH = img.y;
    }
    w.imagePosition = imagePosition;
    return WrappedHeight(w, width);
}

void GUIStyle::CalcMinMaxWidth(GUIContentRef content, float& minWidth, float& maxWidth) const {
    const Vector2 s = CalcSize(content);
    maxWidth = s.x;
    minWidth = s.x;
    // Wrapping text may shrink to its padding plus 40, unless its single line is narrower. Padding
    // 10 with text 300 wide gives 50 to 310; text 20 wide gives 30 for both.
    if (wordWrap && fixedWidth <= 0)
        minWidth = std::min(s.x, static_cast<float>(padding.horizontal()) + 40.0f);
}

void GUIStyle::Draw(const Rect& position, GUIContentRef content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const {
    if (!IsRepaint()) return;
    const GUIStyleState& st = StateFor(isHover, isActive, on, hasKeyboardFocus);
    const Color tint = Tint(Color::white());
    if (st.background) {
        if (backgroundFixedWidth > 0) {
            const float s = backgroundFixedWidth;
            const Rect r(position.x, position.y + (position.height - s) * 0.5f, s, s);
            DrawQuad(r, Rect(0, 0, 1, 1), tint, st.background);
        } else {
            DrawSliced(position, st.background, border, backgroundPixelsPerUnit, tint);
        }
    }
    Rect imageRect, textRect;
    float wrap = 0;
    LayoutContent(position, content, imageRect, textRect, wrap);
    if (imageRect.width > 0 && imageRect.height > 0 && content.image)
        DrawQuad(imageRect, Rect(0, 0, 1, 1), tint, content.image);
    if (textRect.width > 0 || textRect.height > 0 || (wrap == 0 && !content.text.empty())) {
        if (content.text.empty()) return;
        // The clip area leaves out contentOffset, so text shifted by that offset is cut at the
        // fixed padding edge.
        const Rect clipRect = padding.Remove(position);
        DrawText(Run(content.text), textRect, wrap, alignment, Tint(st.textColor),
                 clipping == TextClipping::Clip ? &clipRect : nullptr);
    }
}

void GUIStyle::Draw(const Rect& position, GUIContentRef content, int controlId, bool on) const {
    if (!IsRepaint()) return;
    const bool over = MouseOver(position);
    const int hot = GUIUtility::hotControl;
    const bool isHover = over && (hot == 0 || hot == controlId) && GUI::enabled;
    // A hot id of 0 means nothing is held, so without the second test a control passing id 0 would
    // count as pressed whenever nothing is.
    const bool isActive = hot == controlId && controlId != 0;
    Draw(position, content, isHover, isActive, on,
         controlId != 0 && GUIUtility::keyboardControl == controlId);
}

} // namespace engine

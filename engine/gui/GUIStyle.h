// How a control looks: backgrounds and text colours per state, font, alignment, wrapping, padding,
// margins and sizing. Styles are values: a copy can be changed without touching the skin it came from.
#pragma once

#include "engine/assets/Texture2D.h"
#include "engine/gui/Font.h"
#include "engine/gui/GUIContent.h"
#include "engine/gui/GUITypes.h"

#include <memory>
#include <string>

namespace engine {

class TextRun;

struct GUIStyleState {
    std::shared_ptr<Texture2D> background; // nullptr: no background in this state
    Color textColor = Color::black();
};

// Font size used when a style says 0.
constexpr int kDefaultFontSize = 16;

class GUIStyle {
public:
    GUIStyle() = default;
    explicit GUIStyle(std::string n) : name(std::move(n)) {}

    std::string name;
    // Plain states; the on* states are used while a toggle is on.
    GUIStyleState normal, hover, active, focused, onNormal, onHover, onActive, onFocused;
    RectOffset border;                 // part of the background that is not stretched, in GUI units
    RectOffset margin;                 // space kept around the control by automatic layout
    RectOffset padding;                // space between the control's edge and its content
    float backgroundPixelsPerUnit = 1; // texture pixels per GUI unit of the border (sharp corners on 2x art)
    // > 0: the background is a square of this size at the left edge, centred vertically (a
    // toggle's check box) instead of filling the rectangle.
    float backgroundFixedWidth = 0;

    std::shared_ptr<Font> font; // nullptr: the skin's font, else DejaVu Sans
    int fontSize = 0;           // 0: kDefaultFontSize
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool richText = false;
    TextClipping clipping = TextClipping::Overflow;
    ImagePosition imagePosition = ImagePosition::ImageLeft;
    Vector2 contentOffset{0, 0};
    float fixedWidth = 0, fixedHeight = 0; // 0: sized by content
    bool stretchWidth = true, stretchHeight = false;

    // The style that draws nothing and has no size of its own.
    static const GUIStyle& none();
    bool isNone() const { return name == "none" && !normal.background; }

    // Size of the content with padding, without wrapping (fixed sizes win).
    Vector2 CalcSize(GUIContentRef content) const;
    // Height of the content at this width, wrapping when the style wraps.
    float CalcHeight(GUIContentRef content, float width) const;
    // Narrowest and widest sensible width (wrapping text can be narrower than its single line).
    void CalcMinMaxWidth(GUIContentRef content, float& minWidth, float& maxWidth) const;
    // Height of one line of text in this style.
    float lineHeight() const;

    // Draws background, image and text with explicit state flags.
    void Draw(const Rect& position, GUIContentRef content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    // Draws with the state the GUI knows for this control (hover, pressed, focus).
    void Draw(const Rect& position, GUIContentRef content, int controlId, bool on = false) const;
    void Draw(const Rect& position, bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const {
        Draw(position, GUIContentRef{}, isHover, isActive, on, hasKeyboardFocus);
    }

    // The effective font and size.
    const std::shared_ptr<Font>& ResolvedFont() const;
    float ResolvedFontSize() const;
    TextRun& Run(std::string_view text) const;
    const GUIStyleState& StateFor(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;

    // Where image and text go inside a rectangle (shared by drawing, sizing and text fields).
    void LayoutContent(const Rect& position, GUIContentRef content, Rect& imageRect, Rect& textRect,
                       float& textWrapWidth) const;
};

} // namespace engine

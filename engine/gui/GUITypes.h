// Small value types shared by styles, layout and controls.
#pragma once

#include "engine/core/Math.h"

namespace engine {

// Insets of a rectangle: padding, margin, the unstretched border of a background.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    constexpr RectOffset() = default;
    constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
    constexpr int horizontal() const { return left + right; }
    constexpr int vertical() const { return top + bottom; }
    Rect Remove(const Rect& r) const {
        return {r.x + left, r.y + top, r.width - static_cast<float>(horizontal()),
                r.height - static_cast<float>(vertical())};
    }
    Rect Add(const Rect& r) const {
        return {r.x - left, r.y - top, r.width + static_cast<float>(horizontal()),
                r.height + static_cast<float>(vertical())};
    }
    bool operator==(const RectOffset&) const = default;
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class ImagePosition { ImageLeft, ImageAbove, ImageOnly, TextOnly };
enum class TextClipping { Overflow, Clip };
enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };
enum class FocusType { Passive, Keyboard };

// 0, 0.5 or 1: where an anchor puts content along each axis.
inline float AnchorX(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) % 3) * 0.5f;
}
inline float AnchorY(TextAnchor a) {
    return static_cast<float>(static_cast<int>(a) / 3) * 0.5f;
}

} // namespace engine

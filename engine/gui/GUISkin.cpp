/*
 * Finds styles by name and builds the default skin, whose backgrounds are computed pixel by pixel
 * instead of being loaded. CreateDefault describes a shape's colours in a Paint, lets Rounded or
 * CheckBox turn it into a texture, and sets the borders, paddings and fixed sizes that fit that
 * shape. Shapes are measured in GUI units while textures hold kPPU pixels per unit, so a changed
 * radius or band has to be followed in the border and padding beside it.
 */
#include "engine/gui/GUISkin.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Compares the name stored in each style, not the member's name. Built-in styles come first, so a
// custom style with the same name is not reached. A pointer to a custom style is valid only until
// customStyles is reallocated or changed.
GUIStyle* GUISkin::FindStyle(std::string_view n) {
    GUIStyle* all[] = {&box,
                       &button,
                       &label,
                       &textField,
                       &textArea,
                       &toggle,
                       &window,
                       &horizontalSlider,
                       &horizontalSliderThumb,
                       &horizontalScrollbar,
                       &horizontalScrollbarThumb,
                       &verticalScrollbar,
                       &verticalScrollbarThumb,
                       &scrollView};
    for (GUIStyle* s : all)
        if (s->name == n) return s;
    for (GUIStyle& s : customStyles)
        if (s.name == n) return &s;
    return nullptr;
}

// Casting const away is harmless here because the lookup itself modifies nothing; the result is
// const again.
const GUIStyle* GUISkin::FindStyle(std::string_view n) const {
    return const_cast<GUISkin*>(this)->FindStyle(n);
}

// The warning is logged on every failed call, so a wrong name used in GUI code repeats it in each
// pass.
const GUIStyle& GUISkin::GetStyle(std::string_view n) const {
    if (const GUIStyle* s = FindStyle(n)) return *s;
    Log::Warning("GUI skin " + name + ": no style \"" + std::string(n) + "\"");
    return GUIStyle::none();
}

// ==== Generated art ==============================================================================

namespace {
constexpr float kPPU = 2; // art is drawn at twice the GUI unit so corners stay smooth on dense screens

// The brace lists in CreateDefault fill these fields by position, so their order matters and a new
// field belongs at the end. Fields left out give a plain fill without stroke, band or inset.
struct Paint {
    Color fill;
    Color stroke = Color::clear();
    float strokeWidth = 0; // units
    // Optional second fill for the top band (window title bar), height in units.
    Color topFill = Color::clear();
    float topBand = 0;
    float insetY = 0; // transparent rows above and below the shape, units
};

// Signed distance to a rounded rectangle centred at the origin (half size hx, hy, radius r).
float RoundedDist(float px, float py, float hx, float hy, float r) {
    // With a half size of 9 and a radius of 8, the point (9, 0) gives qx = 8 and qy = -1, so the
    // distance is 8 + 0 - 8 = 0, on the edge. The centre gives -1 - 8 = -9, inside, and the corner
    // (9, 9) about 3.3, outside.
    const float qx = std::fabs(px) - (hx - r), qy = std::fabs(py) - (hy - r);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Colours are not premultiplied, so the blended channels are divided by the resulting alpha; the
// early return avoids dividing by zero. White at alpha 0.5 over opaque black gives 0.5 grey at
// alpha 1.
Color Over(Color top, Color bottom) {
    const float a = top.a + bottom.a * (1 - top.a);
    if (a <= 0) return Color::clear();
    auto ch = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
    return {ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a};
}

// A rounded rectangle of w x h units; the texture is kPPU times larger.
std::shared_ptr<Texture2D> Rounded(float w, float h, float radius, const Paint& p, const char* name) {
    const int tw = static_cast<int>(std::lround(w * kPPU)), th = static_cast<int>(std::lround(h * kPPU));
    auto tex = std::make_shared<Texture2D>(tw, th, false);
    tex->name = name;
    tex->wrapMode = WrapMode::Clamp;
    // The antialiasing width is one texture pixel, expressed in units: 0.5.
    const float hx = w / 2, hy = h / 2, aa = 1.0f / kPPU;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // Samples at the pixel's centre: in a shape 18 units wide, column 0 lies at 0.25 - 9 =
            // -8.75.
            const float ux = (static_cast<float>(x) + 0.5f) / kPPU - hx;
            const float uyTop =
                (static_cast<float>(th - 1 - y) + 0.5f) / kPPU; // from the top, texture rows run upwards
            const float uy = uyTop - hy;
            // The inset shortens only the half height, so the shape stays centred and the rows
            // above and below it come out transparent.
            const float d = RoundedDist(ux, uy, hx, hy - p.insetY, radius);
            // Coverage falls from 1 to 0 across one pixel around the edge: 1 at d = -0.25, 0.5 at
            // d = 0 and 0 at d = 0.25.
            const float cover = std::clamp(0.5f - d / aa, 0.0f, 1.0f);
            Color fill = p.topBand > 0 && uyTop < p.topBand ? p.topFill : p.fill;
            if (p.strokeWidth > 0) {
                // This is the coverage of the same shape shrunk by the stroke width. With a stroke
                // of 1, d = -0.5 gives 0 and shows pure stroke, while d = -1.5 gives 1 and shows
                // pure fill.
                const float inner = std::clamp(0.5f - (d + p.strokeWidth) / aa, 0.0f, 1.0f);
                fill = Over(Color(fill.r, fill.g, fill.b, fill.a * inner), p.stroke);
            }
            // The outer coverage is applied last, so that it fades fill and stroke together.
            fill.a *= cover;
            tex->SetPixel(x, y, fill);
        }
    tex->Apply(false);
    return tex;
}

// Distance from a point to a segment.
float SegDist(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // Position of the nearest point along the segment, 0 at a and 1 at b; clamping gives the line
    // round ends. The two ends must differ, or this divides zero by zero.
    const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    const float dx = wx - vx * t, dy = wy - vy * t;
    return std::sqrt(dx * dx + dy * dy);
}

std::shared_ptr<Texture2D> CheckBox(float size, const Paint& p, bool check, const char* name) {
    auto tex = Rounded(size, size, 5, p, name);
    if (!check) return tex;
    const int n = tex->width();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float ux = (static_cast<float>(x) + 0.5f) / kPPU,
                        uy = (static_cast<float>(n - 1 - y) + 0.5f) / kPPU;
            // The tick is two strokes sharing a corner, with y counted from the top. For a size of
            // 22 it runs from (5.5, 11.4) down to (9.5, 15.4) and up to (16.7, 7.0). Taking the
            // smaller distance joins them without a seam.
            const float d = std::min(SegDist(ux, uy, size * 0.25f, size * 0.52f, size * 0.43f, size * 0.70f),
                                     SegDist(ux, uy, size * 0.43f, size * 0.70f, size * 0.76f, size * 0.32f));
            // At two pixels per unit this is 1.4 - d: solid up to 0.4 units from the line, gone at
            // 1.4.
            const float cover = std::clamp(1.4f - d * kPPU * 0.5f, 0.0f, 1.0f);
            if (cover > 0) {
                // Reads back what Rounded painted, so the soft edge of the tick blends into the
                // box colour.
                const Color under = tex->GetPixel(x, y);
                tex->SetPixel(x, y, Over(Color(1, 1, 1, cover), under));
            }
        }
    tex->Apply(false);
    return tex;
}

RectOffset Border(int b) {
    return {b, b, b, b};
}

const Color kText{0.93f, 0.93f, 0.94f};
const Color kTextDim{0.80f, 0.80f, 0.82f};
// The three accents mark selected, hovered and pressed controls; kAccentHover also frames the
// focused text field and the pressed check box.
const Color kAccent{0.20f, 0.50f, 0.92f};
const Color kAccentHover{0.26f, 0.56f, 0.97f};
const Color kAccentDown{0.15f, 0.40f, 0.78f};
} // namespace

// Every call draws all textures anew, so the result is worth keeping. The font stays unset. States
// are copied by value from one another, so a state must be complete before others are assigned
// from it; a later change to the source does not reach the copies.
std::shared_ptr<GUISkin> GUISkin::CreateDefault() {
    auto skin = std::make_shared<GUISkin>();
    skin->name = "Default";
    // Rounded shapes: radius 8 units; a texture of 2r + 2 units keeps a one-unit stretchable centre.
    const float r = 8, side = 2 * r + 2;
    auto surface = [&](Color fill, Color stroke, const char* n) {
        return Rounded(side, side, r, {fill, stroke, 1}, n);
    };
    auto withBackgrounds = [&](GUIStyle& s) {
        // One more than the radius, 9 for 8, so that the corner arcs fall inside the part that is
        // not stretched.
        s.border = Border(static_cast<int>(r) + 1);
        s.backgroundPixelsPerUnit = kPPU;
    };

    // box: a raised panel with light text, title at the top.
    GUIStyle& box = skin->box;
    withBackgrounds(box);
    box.normal = {surface({0.235f, 0.235f, 0.25f}, {0.31f, 0.31f, 0.33f}, "GUI box"), kText};
    box.hover = box.active = box.focused = box.onNormal = box.onHover = box.onActive = box.onFocused =
        box.normal;
    box.padding = {8, 8, 6, 6};
    box.margin = Border(4);
    box.alignment = TextAnchor::UpperCenter;
    box.richText = true;

    // button: filled, blue while pressed or selected (on).
    GUIStyle& button = skin->button;
    withBackgrounds(button);
    button.normal = {surface({0.29f, 0.30f, 0.33f}, {0.36f, 0.37f, 0.40f}, "GUI button"), kText};
    button.hover = {surface({0.34f, 0.35f, 0.39f}, {0.42f, 0.43f, 0.47f}, "GUI button hover"),
                    Color::white()};
    // Stroke and fill have the same colour, which leaves no visible frame.
    button.active = {surface(kAccentDown, kAccentDown, "GUI button active"), Color::white()};
    button.focused = button.normal;
    button.onNormal = {surface(kAccent, kAccent, "GUI button on"), Color::white()};
    button.onHover = {surface(kAccentHover, kAccentHover, "GUI button on hover"), Color::white()};
    // A pressed button looks the same whether it was on or off.
    button.onActive = button.active;
    button.onFocused = button.onNormal;
    button.padding = {12, 12, 8, 8};
    button.margin = Border(4);
    button.alignment = TextAnchor::MiddleCenter;
    button.richText = true;

    GUIStyle& label = skin->label;
    // Only text colours are set: a label has no background in any state.
    label.normal.textColor = label.hover.textColor = label.active.textColor = label.focused.textColor = kText;
    label.onNormal = label.onHover = label.onActive = label.onFocused = label.normal;
    label.padding = {2, 2, 2, 2};
    label.margin = Border(4);
    label.wordWrap = true;
    label.richText = true;

    // textField: a dark well; the frame turns blue while it has the keyboard.
    GUIStyle& field = skin->textField;
    withBackgrounds(field);
    field.normal = {surface({0.13f, 0.13f, 0.14f}, {0.38f, 0.38f, 0.41f}, "GUI field"), kText};
    field.hover = {surface({0.14f, 0.14f, 0.15f}, {0.50f, 0.50f, 0.54f}, "GUI field hover"), kText};
    field.focused = {surface({0.12f, 0.12f, 0.13f}, kAccentHover, "GUI field focused"), Color::white()};
    // The blue frame shows from the press on, not only once the field has focus.
    field.active = field.focused;
    field.onNormal = field.normal;
    field.onHover = field.hover;
    field.onActive = field.onFocused = field.focused;
    field.padding = {8, 8, 6, 6};
    field.margin = Border(4);
    field.alignment = TextAnchor::MiddleLeft;
    field.clipping = TextClipping::Clip;
    // Copied once the field is complete. The copy brings the name "textField" along, so it must be
    // renamed, or FindStyle would not find "textArea".
    skin->textArea = field;
    skin->textArea.name = "textArea";
    skin->textArea.wordWrap = true;
    skin->textArea.alignment = TextAnchor::UpperLeft;

    // toggle: a check box left of the text.
    GUIStyle& toggle = skin->toggle;
    const float cb = 22;
    // Holds the box at its own width instead of stretching it across the whole control, text
    // included.
    toggle.backgroundFixedWidth = cb;
    toggle.normal = {CheckBox(cb, {{0.13f, 0.13f, 0.14f}, {0.45f, 0.45f, 0.49f}, 1.5f}, false, "GUI toggle"),
                     kText};
    toggle.hover = {
        CheckBox(cb, {{0.15f, 0.15f, 0.16f}, {0.60f, 0.60f, 0.64f}, 1.5f}, false, "GUI toggle hover"),
        Color::white()};
    toggle.active = {CheckBox(cb, {{0.10f, 0.10f, 0.11f}, kAccentHover, 1.5f}, false, "GUI toggle active"),
                     Color::white()};
    toggle.focused = toggle.normal;
    toggle.onNormal = {CheckBox(cb, {kAccent, kAccent, 1}, true, "GUI toggle on"), kText};
    toggle.onHover = {CheckBox(cb, {kAccentHover, kAccentHover, 1}, true, "GUI toggle on hover"),
                      Color::white()};
    toggle.onActive = {CheckBox(cb, {kAccentDown, kAccentDown, 1}, true, "GUI toggle on active"),
                       Color::white()};
    toggle.onFocused = toggle.onNormal;
    // The text starts at 22 + 10 = 32 units, leaving a gap of 10 after the box.
    toggle.padding = {static_cast<int>(cb) + 10, 4, 4, 4};
    toggle.margin = Border(4);
    toggle.alignment = TextAnchor::MiddleLeft;
    toggle.stretchWidth = false;
    toggle.richText = true;

    // window: a panel with a title band of 32 units.
    GUIStyle& window = skin->window;
    const float wr = 10, band = 32;
    Paint wp{{0.21f, 0.21f, 0.225f}, {0.36f, 0.36f, 0.39f}, 1, {0.27f, 0.27f, 0.295f}, band};
    // The texture is 22 units wide and 44 high: the band of 32, then room for the lower corners.
    window.normal = {Rounded(2 * wr + 2, band + wr + 2, wr, wp, "GUI window"), Color::white()};
    window.hover = window.active = window.focused = window.onNormal = window.onHover = window.onActive =
        window.onFocused = window.normal;
    // The top border of 33 encloses the whole band, so the title bar keeps its height however tall
    // the window is.
    window.border = {static_cast<int>(wr) + 1, static_cast<int>(wr) + 1, static_cast<int>(band) + 1,
                     static_cast<int>(wr) + 1};
    window.backgroundPixelsPerUnit = kPPU;
    // The content starts at 38, six units below the band.
    window.padding = {10, 10, static_cast<int>(band) + 6, 10};
    window.alignment = TextAnchor::UpperCenter;
    window.fontStyle = FontStyle::Bold;
    window.stretchWidth = true;
    window.stretchHeight = true;

    // Slider: a thin track with a round thumb.
    GUIStyle& slider = skin->horizontalSlider;
    Paint track{{0.36f, 0.36f, 0.40f}};
    track.insetY = 9; // a 6-unit track in the middle of the 24-unit row
    // As high as fixedHeight, so the track is stretched only sideways. The inset leaves a half
    // height of 12 - 9 = 3, equal to the radius, which makes the ends round.
    slider.normal = {Rounded(16, 24, 3, track, "GUI slider"), kText};
    slider.hover = slider.active = slider.focused = slider.normal;
    slider.border = {4, 4, 0, 0};
    slider.backgroundPixelsPerUnit = kPPU;
    slider.fixedHeight = 24;
    slider.margin = Border(4);
    slider.padding = {};
    GUIStyle& thumb = skin->horizontalSliderThumb;
    // A radius of half the size makes a circle; the fixed sizes below match the texture, which
    // keeps it one.
    thumb.normal = {Rounded(22, 22, 11, {kAccent, {0.85f, 0.88f, 0.95f}, 2}, "GUI slider thumb"), kText};
    thumb.hover = {Rounded(22, 22, 11, {kAccentHover, Color::white(), 2}, "GUI slider thumb hover"), kText};
    thumb.active = {Rounded(22, 22, 11, {kAccentDown, Color::white(), 2}, "GUI slider thumb active"), kText};
    thumb.focused = thumb.normal;
    thumb.fixedWidth = 22;
    thumb.fixedHeight = 22;

    // Scroll bars: slim rounded tracks and thumbs.
    auto bar = [&](GUIStyle& s, bool vertical, Color fill, const char* n) {
        s.normal = {Rounded(10, 10, 5, {fill}, n), kTextDim};
        s.hover = s.active = s.focused = s.normal;
        s.border = Border(5);
        s.backgroundPixelsPerUnit = kPPU;
        if (vertical)
            s.fixedWidth = 10;
        else
            s.fixedHeight = 10;
    };
    bar(skin->verticalScrollbar, true, {0.14f, 0.14f, 0.15f, 0.9f}, "GUI scroll bar");
    bar(skin->horizontalScrollbar, false, {0.14f, 0.14f, 0.15f, 0.9f}, "GUI scroll bar");
    bar(skin->verticalScrollbarThumb, true, {0.46f, 0.46f, 0.50f}, "GUI scroll thumb");
    bar(skin->horizontalScrollbarThumb, false, {0.46f, 0.46f, 0.50f}, "GUI scroll thumb");
    // Must follow the calls of bar, which set hover and active to the normal look.
    skin->verticalScrollbarThumb.hover = {
        Rounded(10, 10, 5, {{0.58f, 0.58f, 0.62f}}, "GUI scroll thumb hover"), kTextDim};
    skin->verticalScrollbarThumb.active = {Rounded(10, 10, 5, {kAccent}, "GUI scroll thumb active"),
                                           kTextDim};
    // The horizontal thumb shares these states with the vertical one, so they have to be assigned
    // there first.
    skin->horizontalScrollbarThumb.hover = skin->verticalScrollbarThumb.hover;
    skin->horizontalScrollbarThumb.active = skin->verticalScrollbarThumb.active;

    skin->scrollView = GUIStyle("scrollView");
    return skin;
}

} // namespace engine

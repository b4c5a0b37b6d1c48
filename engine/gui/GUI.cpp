// Contents: state and helpers · drawing · records · GUI state variables · static controls ·
// text fields · slider · groups and scroll views · windows · GUIUtility
#include "engine/gui/GUI.h"

#include "engine/gui/GUIState.h"
#include "engine/gui/GUIText.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

using namespace gui_detail;

// ==== State and helpers ==========================================================================

namespace gui_detail {

// The one GUI state that the controls, the drawing and the window queue share. It is built on
// first use, so no order of static initialisation matters.
State& S() {
    static State s;
    return s;
}

// Mixes two values into a new id or seed. The arguments are not interchangeable: a is the scope's
// seed and b the number within it. Unsigned arithmetic wraps, so every input is allowed.
uint32_t HashCombine(uint32_t a, uint32_t b) {
    uint32_t h = a ^ (b + 0x9e3779b9u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    return h;
}

// Opens a child scope whose seed comes from the parent's seed and the number of the group within
// that parent. Groups and controls are counted apart, so one more control inside a group does not
// change the ids of the controls after the group. The added constant keeps the first group from
// hashing like the first control. Each call needs a PopIdScope.
void PushIdScope() {
    State& s = S();
    if (s.ids.empty()) s.ids.push_back({0x5a17u, 0, 0});
    IdScope& top = s.ids.back();
    const uint32_t seed = HashCombine(top.seed, 0x47000000u + ++top.groups);
    s.ids.push_back({seed, 0, 0});
}

// Keeps the bottom scope, so one End call too many cannot leave the stack empty.
void PopIdScope() {
    State& s = S();
    if (s.ids.size() > 1) s.ids.pop_back();
}

// Needs both the pass and its event to be Layout, while IsRepaint asks for the pass alone.
bool IsLayout() {
    return S().event.type == EventType::Layout && S().passType == EventType::Layout;
}
bool IsRepaint() {
    return S().passType == EventType::Repaint;
}

// Rectangles that do not overlap give a width or height of 0, never a negative one. Callers must
// treat that as nothing visible, because a DrawCommand reads an empty clip as no clipping.
static Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Pushes a coordinate frame. Offsets add up: a group at (10, 20) inside one at (100, 50) gets the
// offset (110, 70). The clip is given in the coordinates of the frame being left, so it is moved
// by the old offset, and it is cut by the enclosing clip so that a child cannot draw outside its
// parent. With clip false the enclosing clip carries over unchanged.
void PushClip(const Rect& localClip, Vector2 originLocal, bool clip) {
    State& s = S();
    if (s.clips.empty()) s.clips.push_back({});
    // A copy, not a reference: the push_back at the end may move the stack's storage.
    const ClipFrame cur = s.clips.back();
    ClipFrame f;
    f.offset = cur.offset + originLocal;
    if (clip) {
        const Rect r(localClip.x + cur.offset.x, localClip.y + cur.offset.y, localClip.width,
                     localClip.height);
        f.clipGui = cur.clipped ? Intersect(cur.clipGui, r) : r;
        f.clipped = true;
    } else {
        f.clipGui = cur.clipGui;
        f.clipped = cur.clipped;
    }
    s.clips.push_back(f);
}

// Leaves the base frame in place, since MouseOver and the drawing functions read clips.back()
// without a check.
void PopClip() {
    State& s = S();
    if (s.clips.size() > 1) s.clips.pop_back();
}

Vector2 CurrentOffset() {
    return S().clips.empty() ? Vector2(0, 0) : S().clips.back().offset;
}
// Local coordinates count from the current group's origin, root coordinates from that of the
// screen or window stack. Both are GUI units; only ToPixels applies the matrix.
Vector2 ToRoot(Vector2 local) {
    return local + CurrentOffset();
}

Vector2 ToPixels(Vector2 p) {
    // The GUI matrix is affine in the plane (scale, translation, perhaps rotation): the 2D part is enough.
    const Matrix4x4& m = GUI::matrix;
    // glm stores columns first, so m[3] is the translation. With a scale of 2 and a translation of
    // (5, 0), the point (10, 10) becomes (25, 20).
    return {m[0][0] * p.x + m[1][0] * p.y + m[3][0], m[0][1] * p.x + m[1][1] * p.y + m[3][1]};
}

// Takes the minimum and the absolute difference of two opposite corners, so a matrix that mirrors
// an axis still gives a positive size.
Rect ToPixels(const Rect& r) {
    const Vector2 a = ToPixels(Vector2(r.x, r.y)), b = ToPixels(Vector2(r.xMax(), r.yMax()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Inverse of ToPixels for points. The inverted matrix is kept with the matrix it belongs to and
// computed again only when GUI::matrix differs, because nearly every pointer test comes through
// here.
Vector2 PixelsToRoot(Vector2 px) {
    State& s = S();
    if (s.invMatrixFor != GUI::matrix) {
        s.invMatrixFor = GUI::matrix;
        s.invMatrix = glm::inverse(GUI::matrix);
    }
    const Vector4 v = s.invMatrix * Vector4(px.x, px.y, 0, 1);
    return {v.x, v.y};
}

// Pixels per GUI unit, measured as the length of the transformed x axis, so a rotation does not
// change it. A collapsed or non-finite matrix counts as 1, which keeps glyph sizes usable.
float PixelScale() {
    const float sx = std::sqrt(GUI::matrix[0][0] * GUI::matrix[0][0] + GUI::matrix[0][1] * GUI::matrix[0][1]);
    return sx > 1e-6f && std::isfinite(sx) ? sx : 1.0f;
}

// Only the window under the pointer may react to it. RunWindows sets currentWindow to the window's
// id while its contents run and back to -1 afterwards.
bool PointerBlocked() {
    return S().pointerWindow != S().currentWindow;
}

// Tests the clip in root coordinates first and the control's own rectangle in local ones second,
// so the part of a control that is scrolled out of view does not react. The clip stack must hold
// at least one frame.
bool MouseOver(const Rect& localRect) {
    State& s = S();
    if (!s.pointerPresent || PointerBlocked()) return false;
    const Vector2 root = PixelsToRoot(s.pointerPx);
    const ClipFrame& f = s.clips.back();
    if (f.clipped && !f.clipGui.Contains(root)) return false;
    return localRect.Contains(root - f.offset);
}

// Applies the GUI-wide colour and halves the alpha of disabled controls. Callers of DrawQuad and
// DrawText pass a colour that has already been through this, since neither applies it to the
// colour they are given.
Color Tint(Color c) {
    Color t = c * GUI::color;
    if (!GUI::enabled) t.a *= 0.5f;
    return t;
}

// ==== Drawing ====================================================================================

void DrawQuad(const Rect& localRect, const Rect& uv, Color color, const std::shared_ptr<Texture2D>& tex,
              bool alphaOnly, const Rect* extraClipLocal) {
    // Written as !(width > 0) rather than width <= 0 so that NaN sizes are rejected as well.
    if (!IsRepaint() || !(localRect.width > 0) || !(localRect.height > 0) || color.a <= 0) return;
    if (!std::isfinite(localRect.x) || !std::isfinite(localRect.y) || !std::isfinite(localRect.width) ||
        !std::isfinite(localRect.height))
        return;
    // From here on the work is in root coordinates: the rectangle and the extra clip are both
    // moved by the frame's offset, then turned into pixels together.
    State& s = S();
    const ClipFrame& f = s.clips.back();
    const Rect rootRect(localRect.x + f.offset.x, localRect.y + f.offset.y, localRect.width,
                        localRect.height);
    bool clipped = f.clipped;
    Rect clip = f.clipGui;
    if (extraClipLocal) {
        const Rect e(extraClipLocal->x + f.offset.x, extraClipLocal->y + f.offset.y, extraClipLocal->width,
                     extraClipLocal->height);
        clip = clipped ? Intersect(clip, e) : e;
        clipped = true;
    }
    DrawCommand c;
    c.rect = ToPixels(rootRect);
    if (clipped) {
        c.clip = ToPixels(clip);
        // An empty clip must end here. Passed on, its zero width or height would mean no clipping
        // to the renderer and the hidden quad would show in full.
        if (c.clip.width <= 0 || c.clip.height <= 0) return;
        if (Intersect(c.rect, c.clip).width <= 0 || Intersect(c.rect, c.clip).height <= 0) return;
        // Fully inside: no clip needed, which keeps the renderer's batches long.
        if (c.rect.x >= c.clip.x && c.rect.y >= c.clip.y && c.rect.xMax() <= c.clip.xMax() &&
            c.rect.yMax() <= c.clip.yMax())
            c.clip = Rect();
    }
    c.uv = uv;
    c.color = color;
    c.texture = tex;
    c.alphaOnlyTexture = alphaOnly;
    CurrentDrawList().Add(std::move(c));
}

// Draws a texture as nine cells: the corners keep their size, the edges stretch along one axis and
// the middle along both.
void DrawSliced(const Rect& r, const std::shared_ptr<Texture2D>& tex, const RectOffset& border, float ppu,
                Color color) {
    if (!tex || !IsRepaint()) return;
    const ClipFrame& f = S().clips.back();
    if (f.clipped) {
        // Scrolled out of view: skip the nine pieces at once.
        const Rect root(r.x + f.offset.x, r.y + f.offset.y, r.width, r.height);
        if (root.xMax() <= f.clipGui.x || root.x >= f.clipGui.xMax() || root.yMax() <= f.clipGui.y ||
            root.y >= f.clipGui.yMax())
            return;
    }
    // Without borders a single stretched quad gives the same picture as nine cells.
    if (border == RectOffset()) {
        DrawQuad(r, Rect(0, 0, 1, 1), color, tex);
        return;
    }
    // These are the borders as drawn and may shrink below. The texture coordinates keep using the
    // full border values, so a shrunken corner is squeezed rather than cut off.
    float bl = static_cast<float>(border.left), br = static_cast<float>(border.right);
    float bt = static_cast<float>(border.top), bb = static_cast<float>(border.bottom);
    // A rectangle smaller than its borders shrinks them evenly.
    if (bl + br > r.width && bl + br > 0) {
        // For borders of 8 and 12 in a width of 10, k is 0.5 and they become 4 and 6, which fill
        // the width exactly and leave no middle column.
        const float k = r.width / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bt + bb > r.height && bt + bb > 0) {
        const float k = r.height / (bt + bb);
        bt *= k;
        bb *= k;
    }
    const float tw = static_cast<float>(std::max(1, tex->width())),
                th = static_cast<float>(std::max(1, tex->height()));
    // Border values times p give texels. A border of 4 with a ppu of 2 in a texture 64 wide puts
    // the first cut at u = 8 / 64 = 0.125. A ppu of zero or less counts as 1.
    const float p = ppu > 0 ? ppu : 1;
    const float xs[4] = {r.x, r.x + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.y, r.y + bt, r.yMax() - bb, r.yMax()};
    const float us[4] = {0, border.left * p / tw, 1 - border.right * p / tw, 1};
    // Runs from 1 down to 0 because screen y grows downwards while texture coordinates start at
    // the bottom. That is why each cell takes its lower corner from vs[j + 1].
    const float vs[4] = {1, 1 - border.top * p / th, border.bottom * p / th, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect cell(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            // Skips cells that collapsed, such as the middle ones once the borders fill the
            // rectangle.
            if (cell.width <= 0.001f || cell.height <= 0.001f) continue;
            DrawQuad(cell, Rect(us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]), color, tex);
        }
}

// Places the glyph quads of a laid-out run inside r. The layout is in GUI units, while the quads
// are already rasterised for the current scale and placed in pixels, so only the line origins go
// through the matrix.
void DrawText(TextRun& run, const Rect& r, float wrapWidth, TextAnchor anchor, Color color,
              const Rect* clipLocal) {
    if (!IsRepaint() || color.a <= 0) return;
    State& s = S();
    const float scale = PixelScale();
    const auto& lines = run.Lines(wrapWidth);
    const Vector2 size = run.Size(wrapWidth);
    const auto& quads = run.Quads(wrapWidth, scale);
    if (quads.empty()) return;
    const ClipFrame& f = s.clips.back();
    bool clipped = f.clipped;
    Rect clip = f.clipGui;
    if (clipLocal) {
        const Rect e(clipLocal->x + f.offset.x, clipLocal->y + f.offset.y, clipLocal->width,
                     clipLocal->height);
        clip = clipped ? Intersect(clip, e) : e;
        clipped = true;
    }
    Rect clipPx;
    if (clipped) {
        clipPx = ToPixels(clip);
        if (clipPx.width <= 0 || clipPx.height <= 0) return;
    }
    // The anchor factors split the free space: 0 puts the text at the left or top, 0.5 in the
    // centre, 1 at the right or bottom. Text larger than r makes that space negative and sticks
    // out on the sides the anchor allows.
    const float ax = AnchorX(anchor), ay = AnchorY(anchor);
    const float top = r.y + (r.height - size.y) * ay + f.offset.y;
    if (clipped) {
        // A text block wholly outside the clip (scrolled out of view) costs nothing more.
        const float left = std::min(r.x, r.x + (r.width - size.x) * ax) + f.offset.x;
        // The margin of 4 units on each side keeps glyphs that reach a little beyond the measured
        // text from being dropped with the block.
        const Rect block = ToPixels(Rect(left - 4, top - 4, std::max(size.x, r.width) + 8, size.y + 8));
        if (block.xMax() <= clipPx.x || block.x >= clipPx.xMax() || block.yMax() <= clipPx.y ||
            block.y >= clipPx.yMax())
            return;
    }
    // One origin per line, since each line is aligned by its own width. The buffer lives in the
    // shared state so that its memory is used again for the next text.
    s.lineOrigins.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const float x = r.x + (r.width - lines[i].width) * ax + f.offset.x;
        // All lines share the top of the block, so the vertical step from line to line has to be
        // part of the quads' own rectangles.
        const Vector2 px = ToPixels(Vector2(x, top));
        // Whole pixels keep the glyph bitmaps aligned with the screen; a fractional origin would
        // blur them when sampled.
        s.lineOrigins[i] = {std::round(px.x), std::round(px.y)};
    }
    DrawList& dl = CurrentDrawList();
    for (const GlyphQuad& q : quads) {
        const Vector2 o = s.lineOrigins[q.line];
        const Rect pr(o.x + q.rect.x, o.y + q.rect.y, q.rect.width, q.rect.height);
        bool partly = false;
        if (clipped) {
            if (pr.xMax() <= clipPx.x || pr.x >= clipPx.xMax() || pr.yMax() <= clipPx.y ||
                pr.y >= clipPx.yMax())
                continue;
            // Only glyphs that cross the clip's edge carry a clip. Those wholly inside go without,
            // so neighbouring commands stay alike and can be batched.
            partly = !(pr.x >= clipPx.x && pr.y >= clipPx.y && pr.xMax() <= clipPx.xMax() &&
                       pr.yMax() <= clipPx.yMax());
        }
        // Built in place: a page of text is tens of thousands of these.
        DrawCommand& c = dl.commands.emplace_back();
        if (partly) c.clip = clipPx;
        c.rect = pr;
        c.uv = q.uv;
        if (q.hasColor) {
            c.color = Tint(Color(q.color.r, q.color.g, q.color.b, 1));
            c.color.a = q.color.a * color.a * (GUI::enabled ? 1.0f : 0.5f) * GUI::color.a;
        } else {
            c.color = color;
        }
        c.texture = q.atlas->pages()[static_cast<size_t>(q.page)];
        c.alphaOnlyTexture = true;
    }
}

// ==== Records ====================================================================================

std::string TakeNextName() {
    // Swapping hands the name over and leaves the stored one empty, so a name applies to one
    // control only.
    std::string n;
    n.swap(S().nextName);
    return n;
}

// Adds one entry describing a control for whoever drives or inspects the GUI. A name set with
// SetNextControlName wins over the one passed in. The rectangle is stored in root units and in
// pixels.
void Record(const char* kind, int id, const Rect& localRect, std::string_view text, bool on,
            const Texture2D* image, std::string_view name) {
    State& s = S();
    // Taken before the early return: otherwise a name set while nothing is recorded would stay and
    // end up on a later control.
    std::string given = TakeNextName();
    if (!s.recording || !s.records || !IsRepaint()) return;
    ControlRecord r;
    r.kind = kind;
    r.text = std::string(text);
    r.name = given.empty() ? std::string(name) : std::move(given);
    r.id = id;
    r.rect = Rect(localRect.x + CurrentOffset().x, localRect.y + CurrentOffset().y, localRect.width,
                  localRect.height);
    r.screenRect = ToPixels(r.rect);
    const ClipFrame& f = s.clips.back();
    if (f.clipped) {
        // What is scrolled out of view cannot be pressed: the driver sees the visible part only.
        const Rect vis = Intersect(r.rect, f.clipGui);
        r.rect = vis;
        r.screenRect = ToPixels(vis);
    }
    r.on = on;
    r.window = s.currentWindow;
    // The resource path is preferred to the plain name when the image has one.
    if (image) r.image = image->resourcePath.empty() ? image->name : image->resourcePath;
    r.enabled = GUI::enabled;
    // Controls without an id pass 0, which is also the value for no keyboard focus, so 0 must
    // never count as focused.
    r.focused = id != 0 && id == GUIUtility::keyboardControl;
    s.records->push_back(std::move(r));
}

} // namespace gui_detail

// ==== GUI state variables ========================================================================

namespace GUI {
// From root GUI units to screen pixels. Changing it during a pass affects the drawing and pointer
// tests that follow, and a window keeps the matrix that was set when it was queued.
Matrix4x4 matrix{1.0f};
Color color = Color::white();
bool enabled = true;
// Controls here only ever set this to true. A caller that wants to know whether a particular
// control changed its value clears it just before the call.
bool changed = false;
// Null means the built-in skin; read it through CurrentSkin.
std::shared_ptr<GUISkin> skin;

std::shared_ptr<GUISkin> DefaultSkin() {
    static std::shared_ptr<GUISkin> def = GUISkin::CreateDefault();
    return def;
}

// Applies to the next control that takes a name through Record, DrawTexture or a window call. A
// second call before that replaces the first.
void SetNextControlName(std::string_view name) {
    S().nextName.assign(name);
}

// Falls back to the default skin without storing it in GUI::skin, so windows queued meanwhile also
// remember null. The static pointer keeps the default alive for as long as the reference may be
// used.
GUISkin& CurrentSkin() {
    if (skin) return *skin;
    static std::shared_ptr<GUISkin> def = DefaultSkin();
    return *def;
}
} // namespace GUI

namespace GUIUtility {
// Id of the control that took the last press and has not seen its release; 0 when there is none.
int hotControl = 0;
int keyboardControl = 0;

// Ids come from the scope's seed and a running count, so a control keeps its id from pass to pass
// only while the same controls are called before it in that scope. That is why controls ask for
// their id before looking at the event. The focus type has no influence.
int GetControlID(FocusType) {
    State& s = S();
    if (s.ids.empty()) s.ids.push_back({0x5a17u, 0, 0});
    IdScope& top = s.ids.back();
    // The top bit is dropped so that the result is a positive int, and 0 becomes 1 because 0
    // stands for no control in hotControl and keyboardControl.
    uint32_t h = HashCombine(top.seed, ++top.controls) & 0x7fffffffu;
    return h == 0 ? 1 : static_cast<int>(h);
}

Vector2 GUIToScreenPoint(Vector2 guiPoint) {
    return ToPixels(ToRoot(guiPoint));
}
// Undoes GUIToScreenPoint in reverse order: first the matrix, then the group offset. The result
// holds for the current group only.
Vector2 ScreenToGUIPoint(Vector2 screenPoint) {
    return PixelsToRoot(screenPoint) - CurrentOffset();
}
} // namespace GUIUtility

// Computed at each call, so the same event gives different values inside and outside a group. Read
// it in the group whose coordinates are wanted.
Vector2 Event::mousePosition() const {
    return PixelsToRoot(screenPosition) - CurrentOffset();
}
void Event::Use() {
    // Layout and Repaint are left as they are: every control has to take part in those, so no
    // control may end them for the ones after it.
    if (type != EventType::Repaint && type != EventType::Layout) type = EventType::Used;
}
Event& Event::current() {
    return S().event;
}

// ==== Static controls ============================================================================

namespace GUI {

void Label(const Rect& r, GUIContentRef c) {
    Label(r, c, CurrentSkin().label);
}
// Takes no control id, so adding or removing a label does not shift the ids of the controls that
// follow. Box and DrawTexture behave the same way.
void Label(const Rect& r, GUIContentRef c, const GUIStyle& style) {
    if (!IsRepaint()) return;
    style.Draw(r, c, false, false, false, false);
    Record("Label", 0, r, c.text, false, c.imagePtr(), NameOf(c));
}

void Box(const Rect& r, GUIContentRef c) {
    Box(r, c, CurrentSkin().box);
}
void Box(const Rect& r, GUIContentRef c, const GUIStyle& style) {
    if (!IsRepaint()) return;
    style.Draw(r, c, false, false, false, false);
    Record("Box", 0, r, c.text, false, c.imagePtr(), NameOf(c));
}

// Draws an image by one of three rules: ScaleToFit shrinks the target rectangle, ScaleAndCrop
// narrows the part of the texture that is used, and the remaining mode stretches the whole image
// over r.
void DrawTexture(const Rect& r, const std::shared_ptr<Texture2D>& image, ScaleMode mode, bool alphaBlend) {
    if (!IsRepaint() || !image || image->width() <= 0 || image->height() <= 0) {
        // Uses up a pending name even when nothing is drawn, so it does not move on to the next
        // control.
        TakeNextName();
        return;
    }
    const float ia = static_cast<float>(image->width()) / static_cast<float>(image->height());
    // A rectangle without height takes the image's own ratio, which avoids dividing by zero;
    // DrawQuad then drops the quad.
    const float ra = r.height > 0 ? r.width / r.height : ia;
    Rect dst = r, uv(0, 0, 1, 1);
    // An image of 200 x 100 in a square of 100 has ia = 2 and ra = 1, so it is drawn 100 wide and
    // 50 high, 25 below the top edge.
    if (mode == ScaleMode::ScaleToFit) {
        if (ra > ia)
            dst = Rect(r.x + (r.width - r.height * ia) / 2, r.y, r.height * ia, r.height);
        else
            dst = Rect(r.x, r.y + (r.height - r.width / ia) / 2, r.width, r.width / ia);
    } else if (mode == ScaleMode::ScaleAndCrop) {
        if (ra > ia) {
            const float v = ia / ra;
            uv = Rect(0, (1 - v) / 2, 1, v);
        } else {
            // With the same image and square, u is 0.5: the middle half of the image, from 0.25 to
            // 0.75, fills the whole square.
            const float u = ra / ia;
            uv = Rect((1 - u) / 2, 0, u, 1);
        }
    }
    Color c = Tint(Color::white());
    // Forces full alpha, even where GUI::color or a disabled state would have faded the image.
    if (!alphaBlend) c.a = 1;
    DrawQuad(dst, uv, c, image);
    // Records the rectangle actually drawn, which is smaller than r when the image was fitted.
    Record("Texture", 0, dst, image->name, false, image.get());
}

// ==== Buttons ====================================================================================

namespace {
enum class Drag { None, Press, Move, Release };

// The press-drag-release capture every pointer control shares: a press inside r takes the hot control,
// the drags and the release go to that control wherever the pointer is, the release gives it back. The
// event is used; the control reads its position and acts on the phase.
Drag DragBehavior(const Rect& r, int id) {
    Event& e = S().event;
    switch (e.type) {
    case EventType::MouseDown:
        // Using the event turns its type into Used, so of several overlapping controls the one
        // called first takes the press.
        if (!enabled || !MouseOver(r)) return Drag::None;
        GUIUtility::hotControl = id;
        e.Use();
        return Drag::Press;
    case EventType::MouseDrag:
        if (GUIUtility::hotControl != id) return Drag::None;
        e.Use();
        return Drag::Move;
    case EventType::MouseUp:
        // Neither enabled nor the pointer position is checked for the release: a control that was
        // disabled during the drag must still give the hot control back, or later code would go on
        // seeing it as pressed.
        if (GUIUtility::hotControl != id) return Drag::None;
        GUIUtility::hotControl = 0;
        e.Use();
        return Drag::Release;
    default:
        return Drag::None;
    }
}

// Press on down inside, report on release inside the control that received the down.
bool ButtonBehavior(const Rect& r, int id) {
    // DragBehavior has to stay first in this chain, because it must see every event to keep the
    // capture going. Moving off the button before letting go cancels the press.
    return DragBehavior(r, id) == Drag::Release && enabled && MouseOver(r);
}
} // namespace

bool Button(const Rect& r, GUIContentRef c) {
    return Button(r, c, CurrentSkin().button);
}
// Returns true only in the pass that handles the release, so the caller's action runs once per
// click. The id is taken in every pass, even those where the button does nothing, to keep the
// count steady.
bool Button(const Rect& r, GUIContentRef c, const GUIStyle& style) {
    const int id = GUIUtility::GetControlID(FocusType::Passive);
    const bool pressed = ButtonBehavior(r, id);
    if (IsRepaint()) {
        style.Draw(r, c, id);
        Record("Button", id, r, c.text, false, c.imagePtr(), NameOf(c));
    }
    return pressed;
}

bool RepeatButton(const Rect& r, GUIContentRef c) {
    return RepeatButton(r, c, CurrentSkin().button);
}
bool RepeatButton(const Rect& r, GUIContentRef c, const GUIStyle& style) {
    const int id = GUIUtility::GetControlID(FocusType::Passive);
    // The result is dropped on purpose: only the capture matters here, since the button reports
    // being held, not being released.
    ButtonBehavior(r, id);
    if (IsRepaint()) {
        style.Draw(r, c, id);
        Record("RepeatButton", id, r, c.text, false, c.imagePtr(), NameOf(c));
        // True once per Repaint while the button is held with the pointer over it, so its rate is
        // that of the repaints. Sliding off pauses it and sliding back resumes it.
        return GUIUtility::hotControl == id && MouseOver(r);
    }
    return false;
}

bool Toggle(const Rect& r, bool value, GUIContentRef c) {
    return Toggle(r, value, c, CurrentSkin().toggle);
}
// Holds no state of its own: the caller passes the current value in and must store the one
// returned, otherwise the click is lost.
bool Toggle(const Rect& r, bool value, GUIContentRef c, const GUIStyle& style) {
    const int id = GUIUtility::GetControlID(FocusType::Passive);
    if (ButtonBehavior(r, id)) {
        value = !value;
        changed = true;
    }
    if (IsRepaint()) {
        style.Draw(r, c, id, value);
        Record("Toggle", id, r, c.text, value, c.imagePtr(), NameOf(c));
    }
    return value;
}

int Toolbar(const Rect& r, int selected, std::span<const GUIContent> contents) {
    return Toolbar(r, selected, contents, CurrentSkin().button);
}
// Splits r into cells of equal width, each with its own id, so a press on one cell and a release
// on another selects nothing. Returns the selected index, which may lie outside the contents; then
// no cell shows as on.
int Toolbar(const Rect& r, int selected, std::span<const GUIContent> contents, const GUIStyle& style) {
    const size_t n = contents.size();
    // Nothing to show: this also avoids dividing by zero below, and no id is taken.
    if (n == 0) return selected;
    const float w = r.width / static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
        const Rect cell(r.x + w * static_cast<float>(i), r.y, w, r.height);
        const int id = GUIUtility::GetControlID(FocusType::Passive);
        if (ButtonBehavior(cell, id)) {
            // Clicking the cell that is already selected does not count as a change.
            if (selected != static_cast<int>(i)) changed = true;
            selected = static_cast<int>(i);
        }
        if (IsRepaint()) {
            const bool on = selected == static_cast<int>(i);
            style.Draw(cell, contents[i], id, on);
            Record("Toolbar", id, cell, contents[i].text, on, contents[i].image.get(), NameOf(contents[i]));
        }
    }
    return selected;
}

// ==== Text fields ================================================================================

namespace {
// UTF-8 marks every byte after the first of a character with the top bits 10. The caret functions
// skip such bytes so that the caret stays between whole characters.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
// Start of the character before byte offset i, or 0 at the beginning. In a text that is one
// two-byte character, offset 2 leads to 0, not to 1.
size_t PrevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}
// Offset just after the character that starts at i, or the text's size when i is at or beyond the
// end.
size_t NextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// What the parts of one text field's pass share: the field, its text and what is shown of it.
struct TextFieldPass {
    int id;
    std::string& text;
    const GUIStyle& style;
    char32_t mask;    // 0: the text is shown as it is
    size_t maskBytes; // UTF-8 length of one mask character
    Rect inner;       // the text's area inside the padding
    // Whether the field has the keyboard focus. It is set when the pass starts, and a press on the
    // field turns it on within the same pass.
    bool focused;
    // Points into the text itself or, with a mask, into the shared scratch buffer. After an edit
    // it must be assigned again, because either may have moved or changed length.
    std::string_view shown;

    // Byte offsets between the text and what is shown of it.
    size_t ToShown(size_t b) const { return mask ? TextUtf8::CodePointIndex(text, b) * maskBytes : b; }
    // Inverse of ToShown. With a mask of 3 bytes, a position 6 bytes into what is shown is the
    // boundary after the second character, whose offset in the real text depends on how long its
    // characters are.
    size_t FromShown(size_t b) const {
        return mask ? TextUtf8::ByteOffset(text, b / std::max<size_t>(maskBytes, 1)) : b;
    }
};

// One mask character per character of text, written to out.
std::string_view MaskText(std::string& out, const std::string& text, char32_t mask) {
    // Writes one mask character first, measures it, and copies it to the other places. For an
    // empty text the resize takes that first one away again. The returned view is valid until out
    // changes.
    out.clear();
    TextUtf8::Append(out, mask);
    const size_t bytes = out.size();
    const size_t n = TextUtf8::Length(text);
    out.resize(bytes * n);
    for (size_t i = 1; i < n; ++i)
        std::copy_n(out.begin(), bytes, out.begin() + static_cast<long>(i * bytes));
    return out;
}

size_t MaskBytes(char32_t mask) {
    if (!mask) return 0;
    std::string one;
    TextUtf8::Append(one, mask);
    return one.size();
}

// Removes the bytes between caret and anchor, whichever comes first, and puts both at the start of
// the gap: a caret at 2 and an anchor at 5 remove three bytes and leave both at 2. Returns false
// and changes nothing when there is no selection.
bool EraseSelection(std::string& text, TextEdit& ed) {
    if (ed.caret == ed.anchor) return false;
    const size_t a = std::min(ed.caret, ed.anchor), b = std::max(ed.caret, ed.anchor);
    text.erase(a, b - a);
    ed.caret = ed.anchor = a;
    return true;
}

// Press, drag and release: focus, caret and selection (a double press selects all).
void TextFieldPointer(const Rect& r, TextFieldPass& f) {
    State& s = S();
    Event& e = s.event;
    TextEdit& ed = s.edit;
    // Turns the pointer position into a byte offset of the real text. The scroll counts only for
    // the focused field, since the edit state belongs to that one; other fields are drawn
    // unscrolled.
    const auto caretFromPointer = [&] {
        TextRun& run = f.style.Run(f.shown);
        const float x = e.mousePosition().x - f.inner.x + (f.focused ? ed.scroll : 0);
        return f.FromShown(run.ByteAtX(x));
    };
    switch (DragBehavior(r, f.id)) {
    case Drag::Press:
        GUIUtility::keyboardControl = f.id;
        s.keyboardTaken = true;
        Screen::SetKeyboardRequested(true);
        // There is one edit state for all fields, so a field that gains the focus starts afresh.
        // This must come before the caret is computed, which would otherwise use the scroll of the
        // field that had the focus before.
        if (ed.id != f.id) ed = TextEdit{f.id, 0, 0, 0, false};
        f.focused = true;
        ed.caret = ed.anchor = caretFromPointer();
        if (e.clickCount >= 2) {
            // The selection runs from the start to the end, with the caret at the end.
            ed.anchor = 0;
            ed.caret = f.text.size();
        }
        ed.dragging = true;
        break;
    case Drag::Move:
        // Only the caret follows the pointer. The anchor stays where the press was, and the text
        // between the two is the selection.
        ed.caret = caretFromPointer();
        break;
    case Drag::Release:
        ed.dragging = false;
        break;
    case Drag::None:
        break;
    }
}

// Editing and caret keys of the focused field; true when the text changed.
bool TextFieldKeys(TextFieldPass& f) {
    State& s = S();
    Event& e = s.event;
    TextEdit& ed = s.edit;
    std::string& text = f.text;
    if (!f.focused || !GUI::enabled) return false;
    bool textChanged = false;
    switch (e.keyCode) {
    case KeyCode::Backspace:
        // A selection is removed as a whole; only without one does the key take the single
        // character before the caret.
        if (!EraseSelection(text, ed) && ed.caret > 0) {
            const size_t p = PrevBoundary(text, ed.caret);
            text.erase(p, ed.caret - p);
            ed.caret = ed.anchor = p;
        }
        textChanged = true;
        e.Use();
        break;
    case KeyCode::Delete:
        // The caret needs no change here, as the following text moves up to it.
        if (!EraseSelection(text, ed) && ed.caret < text.size())
            text.erase(ed.caret, NextBoundary(text, ed.caret) - ed.caret);
        textChanged = true;
        e.Use();
        break;
    case KeyCode::Left:
        // With a selection the arrow only collapses it: for a caret at 5 and an anchor at 2, Left
        // goes to 2 and Right to 5. Without one the caret moves by a whole character.
        ed.caret = ed.caret != ed.anchor ? std::min(ed.caret, ed.anchor) : PrevBoundary(text, ed.caret);
        ed.anchor = ed.caret;
        e.Use();
        break;
    case KeyCode::Right:
        ed.caret = ed.caret != ed.anchor ? std::max(ed.caret, ed.anchor) : NextBoundary(text, ed.caret);
        ed.anchor = ed.caret;
        e.Use();
        break;
    case KeyCode::Home:
    // A single line has no row above or below, so Up and Down act as Home and End.
    case KeyCode::Up:
        ed.caret = ed.anchor = 0;
        e.Use();
        break;
    case KeyCode::End:
    case KeyCode::Down:
        ed.caret = ed.anchor = text.size();
        e.Use();
        break;
    // Other keys are not used up, so controls called later can still react to them.
    default:
        break;
    }
    return textChanged;
}

// Overwrites a buffer's bytes, including the spare capacity, in a way the compiler keeps.
void ZeroText(std::string& t) {
    volatile char* p = t.data();
    for (size_t i = 0; i < t.capacity(); ++i)
        p[i] = 0;
    t.clear();
}

// Typed text into the focused field, up to maxLength characters (negative: no limit); true when the
// text changed.
bool TextFieldInput(TextFieldPass& f, int maxLength) {
    State& s = S();
    Event& e = s.event;
    TextEdit& ed = s.edit;
    std::string& text = f.text;
    if (!f.focused || !GUI::enabled) return false;
    // Only printable characters: a single-line field takes no line breaks or control codes.
    s.scratch2.clear();
    // Next moves i past the character it decodes, so the loop has no step of its own.
    for (size_t i = 0; i < e.text.size();) {
        const char32_t cp = TextUtf8::Next(e.text, i);
        if (cp < 0x20 || cp == 0x7f || cp == 0xFFFD) continue;
        TextUtf8::Append(s.scratch2, cp);
    }
    if (s.scratch2.empty()) return false;
    // The selection goes before the length is counted, so the characters it replaces make room.
    // With a limit of 5 and "hello" with "ell" selected, typing "abcd" leaves 2 characters, allows
    // 3 more and gives "habco".
    const bool hadSelection = EraseSelection(text, ed);
    size_t room = s.scratch2.size();
    if (maxLength >= 0) {
        const size_t have = TextUtf8::Length(text);
        const size_t allowed =
            have >= static_cast<size_t>(maxLength) ? 0 : static_cast<size_t>(maxLength) - have;
        // The limit counts characters but the insertion needs bytes. Converting through ByteOffset
        // cuts between characters and never inside one.
        room = TextUtf8::ByteOffset(s.scratch2, allowed);
    }
    if (room > 0) {
        text.insert(ed.caret, s.scratch2, 0, room);
        ed.caret += room;
        ed.anchor = ed.caret;
    }
    // What was typed into a password field leaves no copy behind in the reused buffers.
    if (f.mask) {
        ZeroText(s.scratch2);
        ZeroText(e.text);
        Input::ForgetTypedText();
    }
    // Used up even when nothing fitted, so the typed text does not reach another control.
    e.Use();
    // Replacing a selection counts as a change even when no typed character found room.
    return room > 0 || hadSelection;
}

// The field, its text scrolled to keep the caret in view, the selection and the caret.
void DrawTextField(const Rect& r, const TextFieldPass& f) {
    State& s = S();
    TextEdit& ed = s.edit;
    const GUIStyle& style = f.style;
    const Rect& inner = f.inner;
    style.Draw(r, GUIContentRef{}, f.id);
    TextRun& run = style.Run(f.shown);
    const GUIStyleState& st = style.StateFor(MouseOver(r), GUIUtility::hotControl == f.id, false, f.focused);
    const float textW = run.Size(0).x;
    float scroll = 0;
    if (f.focused) {
        const float cx = run.CaretX(f.ToShown(ed.caret));
        // Scrolls just far enough to show the caret, keeping 2 units free at the right for the
        // caret itself. With an inner width of 100 and the caret at 150, the scroll becomes 52 and
        // the caret appears at 98.
        if (cx - ed.scroll > inner.width - 2) ed.scroll = cx - inner.width + 2;
        if (cx - ed.scroll < 0) ed.scroll = cx;
        // Also pulls the text back after it became shorter, so that no empty space stays at the
        // right while text is hidden at the left.
        ed.scroll = std::clamp(ed.scroll, 0.0f, std::max(0.0f, textW - inner.width + 2));
        scroll = ed.scroll;
        s.keyboardTaken = true; // still shown: keep the focus
    }
    const bool fits = textW <= inner.width;
    TextAnchor anchor = style.alignment;
    // Scroll, caret and selection are all measured from the left edge of the text, so a focused or
    // overlong text has to be drawn from there whatever the style's alignment.
    if (!fits || f.focused)
        anchor = static_cast<TextAnchor>(static_cast<int>(anchor) / 3 * 3); // left, same row
    const Rect textRect(inner.x - scroll, inner.y,
                        fits && !f.focused ? inner.width : std::max(textW, inner.width), inner.height);
    const float lh = run.Size(0).y;
    // Must follow the vertical placement in DrawText, or the selection and the caret would not
    // line up with the text.
    const float ty = inner.y + (inner.height - lh) * AnchorY(anchor);
    if (f.focused && ed.caret != ed.anchor) {
        const float a = run.CaretX(f.ToShown(std::min(ed.caret, ed.anchor))),
                    b = run.CaretX(f.ToShown(std::max(ed.caret, ed.anchor)));
        const Rect sel(inner.x - scroll + a, ty, b - a, lh);
        // Drawn before the text so that the glyphs stay on top of the highlight.
        DrawQuad(sel, Rect(0, 0, 1, 1), Tint(Color(0.26f, 0.52f, 0.96f, 0.45f)), nullptr, false, &inner);
    }
    DrawText(run, textRect, 0, anchor, Tint(st.textColor), &inner);
    if (f.focused) {
        const float cx = run.CaretX(f.ToShown(ed.caret));
        // A bar 1.5 units wide, centred on the boundary between two characters.
        const Rect caret(inner.x - scroll + cx - 0.75f, ty, 1.5f, lh);
        DrawQuad(caret, Rect(0, 0, 1, 1), Tint(st.textColor), nullptr, false, &inner);
    }
    // Records what is shown, so for a password the entry holds mask characters and not the text.
    Record(f.mask ? "PasswordField" : "TextField", f.id, r, f.shown, f.focused);
}

// One pass of any text or password field: finds the id and focus, brings the shared edit state in
// line with the text, passes the event to the pointer, key or typing part, and draws on Repaint.
// The caller's string is edited in place; the result is true in the pass that reported an edit.
bool DoTextField(const Rect& r, std::string& text, int maxLength, const GUIStyle& style, char32_t mask) {
    State& s = S();
    const int id = GUIUtility::GetControlID(FocusType::Keyboard);
    TextEdit& ed = s.edit;
    TextFieldPass f{
        id,  text, style, mask, MaskBytes(mask), style.padding.Remove(r), GUIUtility::keyboardControl == id,
        text};
    // The focus can also arrive without a press, by keyboardControl being set elsewhere. The caret
    // then starts at the end of the text.
    if (f.focused && ed.id != id) ed = TextEdit{id, text.size(), text.size(), 0, false};
    if (f.focused) {
        // The string belongs to the caller, who may have shortened it since the last pass. Offsets
        // beyond its end would make the erase and insert calls throw.
        ed.caret = std::min(ed.caret, text.size());
        ed.anchor = std::min(ed.anchor, text.size());
    }
    if (mask) f.shown = MaskText(s.scratch, text, mask);

    bool textChanged = false;
    switch (s.event.type) {
    case EventType::MouseDown:
    case EventType::MouseDrag:
    case EventType::MouseUp:
        TextFieldPointer(r, f);
        break;
    case EventType::KeyDown:
        textChanged = TextFieldKeys(f);
        break;
    case EventType::TextInput:
        textChanged = TextFieldInput(f, maxLength);
        break;
    default:
        break;
    }
    if (textChanged) {
        GUI::changed = true;
        f.shown = mask ? MaskText(s.scratch, text, mask) : std::string_view(text); // follows the edit
    }
    if (IsRepaint()) DrawTextField(r, f);
    return textChanged;
}
} // namespace

bool TextField(const Rect& r, std::string& text, int maxLength) {
    return DoTextField(r, text, maxLength, CurrentSkin().textField, 0);
}
bool TextField(const Rect& r, std::string& text, int maxLength, const GUIStyle& style) {
    return DoTextField(r, text, maxLength, style, 0);
}
bool PasswordField(const Rect& r, std::string& pw, char32_t mask, int maxLength) {
    // A mask of 0 would mean plain text to DoTextField, so it is replaced by an asterisk here.
    return DoTextField(r, pw, maxLength, CurrentSkin().textField, mask ? mask : U'*');
}
bool PasswordField(const Rect& r, std::string& pw, char32_t mask, int maxLength, const GUIStyle& style) {
    return DoTextField(r, pw, maxLength, style, mask ? mask : U'*');
}

// ==== Slider =====================================================================================

namespace {
// One value is enough for all sliders, because only the hot control is dragged and every press
// sets it anew.
float sliderGrab = 0; // pointer offset inside the thumb while one is dragged
}

float HorizontalSlider(const Rect& r, float value, float left, float right) {
    return HorizontalSlider(r, value, left, right, CurrentSkin().horizontalSlider,
                            CurrentSkin().horizontalSliderThumb);
}
// left may be larger than right, which reverses the direction: from 10 to 0, the value 7 gives t =
// 0.3. With a width of 120 and a thumb of 20 the travel is 100, so the thumb starts 30 from the
// left edge.
float HorizontalSlider(const Rect& r, float value, float left, float right, const GUIStyle& slider,
                       const GUIStyle& thumb) {
    const int id = GUIUtility::GetControlID(FocusType::Passive);
    // clamp lets NaN through, so a non-finite value is replaced by the left end first.
    if (!std::isfinite(value)) value = left;
    const float lo = std::min(left, right), hi = std::max(left, right);
    value = std::clamp(value, lo, hi);
    const float tw = thumb.fixedWidth > 0 ? thumb.fixedWidth : std::min(20.0f, r.width);
    const float th = thumb.fixedHeight > 0 ? thumb.fixedHeight : r.height;
    const float travel = std::max(r.width - tw, 0.0f);
    const float t = right != left ? (value - left) / (right - left) : 0;
    Rect thumbRect(r.x + t * travel, r.y + (r.height - th) / 2, tw, th);
    Event& e = S().event;
    // Inverse of the thumb placement, from the thumb's left edge to a value. Positions outside the
    // track are clamped, so dragging beyond either end stays at that end's value.
    auto valueAt = [&](float thumbX) {
        const float k = travel > 0 ? std::clamp((thumbX - r.x) / travel, 0.0f, 1.0f) : 0;
        return left + (right - left) * k;
    };
    const float mx = e.mousePosition().x;
    switch (DragBehavior(r, id)) {
    case Drag::Press:
        if (mx >= thumbRect.x && mx < thumbRect.xMax()) {
            // Remembering where the thumb was gripped keeps it from jumping under the pointer when
            // the drag starts.
            sliderGrab = mx - thumbRect.x;
        } else {
            // A press beside the thumb centres it on the pointer, and a drag may go on from there.
            sliderGrab = tw / 2;
            value = valueAt(mx - sliderGrab);
            changed = true;
        }
        break;
    case Drag::Move:
        value = valueAt(mx - sliderGrab);
        changed = true;
        break;
    case Drag::Release:
    case Drag::None:
        break;
    }
    if (IsRepaint()) {
        const float t2 = right != left ? (value - left) / (right - left) : 0;
        thumbRect.x = r.x + t2 * travel;
        slider.Draw(r, GUIContentRef{}, id);
        thumb.Draw(thumbRect, GUIContentRef{}, id);
        Record("HorizontalSlider", id, r, "");
    }
    return value;
}

// ==== Groups and scroll views ====================================================================

void BeginGroup(const Rect& r) {
    BeginGroup(r, GUIContentRef{}, GUIStyle::none());
}
// The background is drawn before the clip is pushed, because r is in the coordinates of the
// surrounding group. Afterwards (0, 0) is the group's top left corner and contents are cut at its
// edges. Each call needs an EndGroup.
void BeginGroup(const Rect& r, GUIContentRef c, const GUIStyle& style) {
    if (IsRepaint() && !style.isNone()) style.Draw(r, c, false, false, false, false);
    PushIdScope();
    PushClip(r, Vector2(r.x, r.y));
}
void EndGroup() {
    PopClip();
    PopIdScope();
}

namespace {
// Plays the same part for scroll bars as sliderGrab does for sliders, along whichever axis the bar
// has.
float barGrab = 0;

// One scroll bar; returns the new offset along its axis.
float ScrollBar(const Rect& bar, float offset, float visible, float content, bool vertical,
                const GUIStyle& barStyle, const GUIStyle& thumbStyle) {
    const int id = GUIUtility::GetControlID(FocusType::Passive);
    const float len = vertical ? bar.height : bar.width;
    const float maxOffset = std::max(0.0f, content - visible);
    // The thumb shows the visible share of the content but is not shorter than 24 units, or the
    // bar's length if that is less. For a bar of 200, with 100 of 400 visible, it is 50 long and
    // travels 150; an offset of 150 out of 300 then puts it at 75.
    const float thumbLen = content > 0 ? std::clamp(len * visible / content, std::min(24.0f, len), len) : len;
    const float travel = len - thumbLen;
    const float pos = maxOffset > 0 ? offset / maxOffset * travel : 0;
    const Rect thumb = vertical ? Rect(bar.x, bar.y + pos, bar.width, thumbLen)
                                : Rect(bar.x + pos, bar.y, thumbLen, bar.height);
    Event& e = S().event;
    auto along = [&](Vector2 p) { return vertical ? p.y - bar.y : p.x - bar.x; };
    auto offsetAt = [&](float thumbStart) {
        return travel > 0 ? std::clamp(thumbStart / travel, 0.0f, 1.0f) * maxOffset : 0;
    };
    const float a = along(e.mousePosition());
    switch (DragBehavior(bar, id)) {
    case Drag::Press:
        if (a >= pos && a < pos + thumbLen)
            barGrab = a - pos;
        else {
            // A press beside the thumb centres it there. In the same bar, a press at 150 puts the
            // thumb's start at 125 and gives the offset 125 / 150 * 300 = 250.
            barGrab = thumbLen / 2;
            offset = offsetAt(a - barGrab);
        }
        break;
    case Drag::Move:
        offset = offsetAt(a - barGrab);
        break;
    case Drag::Release:
    case Drag::None:
        break;
    }
    if (IsRepaint()) {
        barStyle.Draw(bar, GUIContentRef{}, false, false, false, false);
        thumbStyle.Draw(thumb, GUIContentRef{}, id);
    }
    return offset;
}
} // namespace

Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& viewRect, bool alwaysH,
                        bool alwaysV) {
    GUISkin& sk = CurrentSkin();
    return BeginScrollView(position, scroll, viewRect, alwaysH, alwaysV, sk.horizontalScrollbar,
                           sk.verticalScrollbar);
}

// Works out which bars are needed, limits the scroll, lets the wheel and the bars change it, and
// opens the clip for the contents. The caller must keep the returned offset and pass it in again.
// Each call needs an EndScrollView.
Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& viewRect, bool alwaysH,
                        bool alwaysV, const GUIStyle& hStyle, const GUIStyle& vStyle) {
    // Opened before the bars take their ids, so a bar that appears or disappears does not shift
    // the ids of controls outside the view.
    PushIdScope();
    GUISkin& sk = CurrentSkin();
    const float hBar = std::max(0.0f, hStyle.fixedHeight), vBar = std::max(0.0f, vStyle.fixedWidth);
    bool needH = alwaysH || viewRect.width > position.width;
    bool needV = alwaysV || viewRect.height > position.height - (needH ? hBar : 0);
    // A vertical bar takes width away and can make the horizontal one necessary. Contents of 95 x
    // 150 in a view of 100 x 100 with bars of 15 need the vertical bar; that leaves a width of 85,
    // so the horizontal bar comes too and the offset may reach 10 across and 65 down.
    if (!needH && needV && viewRect.width > position.width - vBar) needH = true;
    const float visW = std::max(0.0f, position.width - (needV ? vBar : 0));
    const float visH = std::max(0.0f, position.height - (needH ? hBar : 0));
    const float maxX = std::max(0.0f, viewRect.width - visW), maxY = std::max(0.0f, viewRect.height - visH);
    if (!std::isfinite(scroll.x)) scroll.x = 0;
    if (!std::isfinite(scroll.y)) scroll.y = 0;
    // Also brings back an offset that became too large because the contents shrank or the view
    // grew.
    scroll.x = std::clamp(scroll.x, 0.0f, maxX);
    scroll.y = std::clamp(scroll.y, 0.0f, maxY);

    Event& e = S().event;
    if (e.type == EventType::ScrollWheel && MouseOver(position)) {
        // One wheel step moves the contents by 40 GUI units, within the same limits as the bars.
        scroll.y = std::clamp(scroll.y + e.delta.y * 40.0f, 0.0f, maxY);
        scroll.x = std::clamp(scroll.x + e.delta.x * 40.0f, 0.0f, maxX);
        e.Use();
    }
    if (needV && vBar > 0)
        scroll.y = ScrollBar(Rect(position.xMax() - vBar, position.y, vBar, visH), scroll.y, visH,
                             viewRect.height, true, vStyle, sk.verticalScrollbarThumb);
    if (needH && hBar > 0)
        scroll.x = ScrollBar(Rect(position.x, position.yMax() - hBar, visW, hBar), scroll.x, visW,
                             viewRect.width, false, hStyle, sk.horizontalScrollbarThumb);
    // Pushed after the bars, which therefore neither scroll nor get cut. The offset puts the
    // content point viewRect.x + scroll.x at the left edge of the view, and likewise for y; the
    // clip leaves out the strips taken by the bars.
    PushClip(Rect(position.x, position.y, visW, visH),
             Vector2(position.x - viewRect.x - scroll.x, position.y - viewRect.y - scroll.y));
    return scroll;
}

void EndScrollView() {
    PopClip();
    PopIdScope();
}

// ==== Windows ====================================================================================

namespace {
// Only notes the window down; RunWindows calls func later in the same pass. Anything func refers
// to must live until then. Matrix, skin and colour are stored as they are now, because the caller
// may change them before the window runs.
Rect QueueWindow(int id, const Rect& r, WindowFunction func, GUIContentRef title, const GUIStyle& style,
                 bool layout) {
    State& s = S();
    // Entries are used again from pass to pass, so a new field in WindowCall has to be assigned
    // here and in QueueLayoutWindow, or it keeps the value of an earlier window.
    if (s.windowCount >= s.windows.size()) s.windows.emplace_back();
    WindowCall& w = s.windows[s.windowCount++];
    w.id = id;
    w.rect = r;
    w.func = std::move(func);
    w.title.assign(title.text);
    w.name = TakeNextName();
    if (w.name.empty()) w.name.assign(title.name);
    w.style = style;
    w.matrix = matrix;
    w.skin = skin;
    w.color = color;
    w.layout = layout;
    return r;
}
} // namespace

Rect Window(int id, const Rect& r, WindowFunction func, GUIContentRef title) {
    return QueueWindow(id, r, std::move(func), title, CurrentSkin().window, false);
}
Rect Window(int id, const Rect& r, WindowFunction func, GUIContentRef title, const GUIStyle& style) {
    return QueueWindow(id, r, std::move(func), title, style, false);
}

} // namespace GUI

namespace gui_detail {
// Both functions are defined below with a qualified name, which C++ allows only after a
// declaration inside the namespace.
Rect QueueLayoutWindow(int id, const Rect& r, GUI::WindowFunction func, GUIContentRef title,
                       const GUIStyle& style);
void RunWindows();
} // namespace gui_detail

// Same queue and the same stored state as QueueWindow, but with the layout flag set. It shares the
// order of the other windows.
Rect gui_detail::QueueLayoutWindow(int id, const Rect& r, GUI::WindowFunction func, GUIContentRef title,
                                   const GUIStyle& style) {
    State& s = S();
    if (s.windowCount >= s.windows.size()) s.windows.emplace_back();
    WindowCall& w = s.windows[s.windowCount++];
    w.id = id;
    w.rect = r;
    w.func = std::move(func);
    w.title.assign(title.text);
    w.name = TakeNextName();
    if (w.name.empty()) w.name.assign(title.name);
    w.style = style;
    w.matrix = GUI::matrix;
    w.skin = GUI::skin;
    w.color = GUI::color;
    w.layout = true;
    return r;
}

// Runs the windows queued in this pass, after the screen's own controls: they draw on top, and the
// pointer was kept from the controls they cover (PointerBlocked).
void gui_detail::RunWindows() {
    State& s = S();
    // Windows may open windows; a window that keeps opening more stops at a sane number.
    constexpr size_t kMaxWindows = 64;
    // windowCount is read again in each round, so a window opened by another window's function
    // still runs in this pass, after those queued before it.
    for (size_t i = 0; i < s.windowCount && i < kMaxWindows; ++i) {
        WindowCall& w = s.windows[i];
        GUI::matrix = w.matrix;
        GUI::skin = w.skin;
        GUI::color = w.color;
        // Contents start enabled, whatever the state was when the window was queued.
        GUI::enabled = true;
        s.currentWindow = w.id;
        // Control ids inside a window grow from the window's own id and not from the order of the
        // calls, so they stay the same when other windows open or close. Two windows with the same
        // id would share control ids.
        s.ids.resize(1);
        s.ids.push_back({HashCombine(0x57494e44u, static_cast<uint32_t>(w.id)), 0, 0});
        s.clips.resize(1);
        // A window starts without offset or clip, so its rectangle is in root coordinates even
        // when it was opened inside a group, and that group does not cut it.
        s.clips[0] = ClipFrame{};
        const Rect r = w.rect;
        if (IsRepaint()) {
            w.style.Draw(r, GUIContentRef{}, false, false, false, false);
            if (!w.title.empty()) {
                // The title is centred in the top padding and cut to it, so a long title does not
                // run into the contents.
                const Rect titleRect(r.x, r.y, r.width, static_cast<float>(std::max(w.style.padding.top, 1)));
                TextRun& run = w.style.Run(w.title);
                DrawText(run, titleRect, 0, TextAnchor::MiddleCenter, Tint(w.style.normal.textColor),
                         &titleRect);
            }
            Record("Window", w.id, r, w.title, false, nullptr, w.name.empty() ? w.title : w.name);
            s.shownThisPass.push_back({w.id, ToPixels(r)});
        }
        PushClip(r, Vector2(r.x, r.y));
        const RectOffset& p = w.style.padding;
        const int groupDepth = static_cast<int>(s.groupStack.size());
        // Contents keep the window's padding, or their own margin where that is larger.
        const int root = BeginRoot(Rect(0, 0, r.width, r.height));
        // Sizes are gathered in the Layout pass only, so that is when the padding has to be on the
        // root node.
        if (root >= 0 && s.passType == EventType::Layout) s.nodes[static_cast<size_t>(root)].padding = p;
        // The list may grow while the function runs (a window opening another): call a local copy.
        GUI::WindowFunction fn = std::move(w.func);
        // Copied for the same reason as the function: w may no longer be valid once the call has
        // returned. Only copies such as r are read after it.
        const int id = w.id;
        if (fn) fn(id);
        // Closes layout groups the function left open, so that EndRoot ends this window's root and
        // the next window starts at the right depth.
        while (static_cast<int>(s.groupStack.size()) > groupDepth + 1)
            s.groupStack.pop_back();
        EndRoot();
        // The window takes presses on its background, so nothing below reacts to them.
        if (s.event.type == EventType::MouseDown && MouseOver(Rect(0, 0, r.width, r.height))) s.event.Use();
        // Comes after the background test, which needs the window's local coordinates.
        PopClip();
        s.currentWindow = -1;
    }
}

} // namespace engine

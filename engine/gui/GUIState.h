// Inside of the GUI shared by its source files: the state of the running pass, the coordinate and
// clip stacks, control ids, the layout tree and the drawing helpers. Not for screens.
#pragma once

#include "engine/gui/DrawList.h"
#include "engine/gui/Event.h"
#include "engine/gui/GUIStyle.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GUISkin;
class TextRun;
struct ControlRecord;
} // namespace engine

namespace engine::gui_detail {

constexpr float kInf = std::numeric_limits<float>::infinity();

// ---- Layout tree --------------------------------------------------------------------------------

enum class NodeKind : uint8_t { Root, Vertical, Horizontal, Entry, Space, Flexible, ScrollView };

// What a word-wrapped entry needs to find its height once its width is known.
struct WrapInfo {
    TextRun* run = nullptr;
    RectOffset padding;
    float imageW = 0, imageH = 0;
    ImagePosition imagePosition = ImagePosition::ImageLeft;
};

// Height of wrapped content at a width (the same rule as GUIStyle::CalcHeight).
float WrappedHeight(const WrapInfo& w, float width);
constexpr float kImageTextGap = 4;

struct Node {
    NodeKind kind = NodeKind::Entry;
    int parent = -1, firstChild = -1, lastChild = -1, next = -1;
    int cursor = -1; // replay: the child visited last
    float minW = 0, maxW = 0, minH = 0, maxH = 0;
    float hardMaxW = kInf, hardMaxH = kInf;
    bool stretchW = false, stretchH = false;
    bool fixedW = false, fixedH = false;
    bool styled = false; // groups: the style draws or pads, so margins of children stay inside
    RectOffset margin, padding;
    bool wraps = false;
    WrapInfo wrap;
    float barW = 0, barH = 0; // scroll views: the width of the vertical and height of the horizontal bar
    bool needV = false, needH = false;
    Vector2 content{0, 0}; // scroll views: size of the content
    float contentMinW = 0;
    Rect rect; // result, in the coordinates of the enclosing root or scroll content
};

struct LayoutOption; // GUILayoutOption, declared in GUILayout.h

// ---- Pass state ---------------------------------------------------------------------------------

struct IdScope {
    uint32_t seed = 0;
    uint32_t controls = 0;
    uint32_t groups = 0;
};

struct ClipFrame {
    Vector2 offset{0, 0}; // origin of the current group in GUI root coordinates
    Rect clipGui;         // clip in GUI root coordinates
    bool clipped = false;
};

struct WindowCall {
    int id = 0;
    Rect rect;
    std::function<void(int)> func;
    std::string title;
    std::string name; // accessible name, taken when the window was asked for
    GUIStyle style;
    Matrix4x4 matrix{1.0f};
    std::shared_ptr<GUISkin> skin;
    Color color = Color::white();
    bool layout = false;
};

struct WindowShown {
    int id;
    Rect screenRect; // pixels, origin top left
};

struct TextEdit {
    int id = 0;        // the field being edited (keyboard control when it was set)
    size_t caret = 0;  // byte offset
    size_t anchor = 0; // other end of the selection
    float scroll = 0;  // horizontal scroll of the text inside the field, GUI units
    bool dragging = false;
};

struct State {
    Event event;
    EventType passType = EventType::Ignore;
    bool inPass = false;

    std::vector<IdScope> ids;
    std::vector<ClipFrame> clips;

    // Layout
    std::vector<Node> nodes;
    std::vector<int> roots;      // root nodes in the order the pass begins them
    size_t rootCursor = 0;       // replay: roots begun so far
    std::vector<int> groupStack; // layout groups currently open (node indices; -1 for a lost group)
    int topLevelRoot = -1;       // the implicit root for layout calls outside areas and windows
    int lastRectNode = -1;

    // Windows
    std::vector<WindowCall> windows;
    size_t windowCount = 0;
    std::vector<WindowShown> shownWindows, shownThisPass;
    int currentWindow = -1; // window whose function runs, -1: the screen
    int pointerWindow = -1; // topmost window under the pointer for this event, -1: none

    // Pointer
    bool pointerPresent = false;
    Vector2 pointerPx{0, 0};
    bool keyboardTaken = false; // a control took keyboard focus in this pass

    TextEdit edit;
    std::string scratch; // reused text buffers
    std::string scratch2;

    std::vector<Vector2> lineOrigins;
    Matrix4x4 invMatrixFor{0.0f};
    Matrix4x4 invMatrix{1.0f};

    bool recording = false;
    std::vector<ControlRecord>* records = nullptr;
    std::string nextName; // GUI::SetNextControlName, for the next control only
};

State& S();

// ---- Helpers ------------------------------------------------------------------------------------

uint32_t HashCombine(uint32_t a, uint32_t b);
void PushIdScope();
void PopIdScope();

bool IsLayout();
bool IsRepaint();

// Group coordinates: BeginGroup translates and clips; scroll views translate by the offset.
void PushClip(const Rect& localRect, Vector2 contentOffset, bool clip = true);
void PopClip();
Vector2 CurrentOffset();
Vector2 ToRoot(Vector2 local);       // local GUI point -> GUI root
Vector2 ToPixels(Vector2 rootPoint); // GUI root point -> screen pixels (top left)
Rect ToPixels(const Rect& rootRect);
Vector2 PixelsToRoot(Vector2 px);
float PixelScale();

// Pointer over a local rectangle, respecting windows that cover the screen content.
bool MouseOver(const Rect& localRect);
bool PointerBlocked();

// Drawing (Repaint passes only).
void DrawQuad(const Rect& localRect, const Rect& uv, Color color, const std::shared_ptr<Texture2D>& tex,
              bool alphaOnly = false, const Rect* extraClipLocal = nullptr);
void DrawSliced(const Rect& localRect, const std::shared_ptr<Texture2D>& tex, const RectOffset& border,
                float ppu, Color color);
void DrawText(TextRun& run, const Rect& localRect, float wrapWidth, TextAnchor anchor, Color color,
              const Rect* clipLocal);

// Records what a control drew, for the test driver. name is the control's own accessible name; a name
// set for the next control replaces it.
void Record(const char* kind, int id, const Rect& localRect, std::string_view text, bool on = false,
            const Texture2D* image = nullptr, std::string_view name = {});
// The name a control with this content goes by: its given name, else its text.
inline std::string_view NameOf(const GUIContentRef& c) {
    return c.name.empty() ? c.text : c.name;
}
// Takes the name set for the next control (empty if none); a control that draws nothing calls it too,
// so that the name does not pass to the control after it.
std::string TakeNextName();

Color Tint(Color c); // GUI::color and disabled state applied

// Layout passes
void LayoutBeginPass();
void LayoutEndPass();            // after a Layout pass: computes every root
int BeginRoot(const Rect& rect); // returns the node
void EndRoot();

} // namespace engine::gui_detail
